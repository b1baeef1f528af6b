#include "base/diagnostic.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/break_flag.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/run_end.h"

namespace {

int keptReason = 0;

// The errno whose text describes an error number that came with no reason of the system's.
int errnoFor(int errorNumber) {
  switch (errorNumber) {
    case dos::kFileNotFound:
    case dos::kPathNotFound:
      return ENOENT;
    case dos::kTooManyOpenFiles:
      return EMFILE;
    case dos::kAccessDenied:
      return EACCES;
    case dos::kInvalidHandle:
      return EBADF;
    case dos::kDiskFull:
      return ENOSPC;
    case dos::kWriteProtected:
      return EROFS;
    case dos::kDriveNotReady:
      return ENXIO;
    case dos::kWriteFault:
    case dos::kReadFault:
    case dos::kGeneralFailure:
      return EIO;
    default:
      return 0;
  }
}

// The reason for `errorNumber`: the kept one when it belongs to this failure.
void describe(int errorNumber, char* text, std::size_t capacity) {
  int reason = keptReason;
  keptReason = 0;
  if (reason == 0 || !errnoGivesErrorNumber(reason, errorNumber)) reason = errnoFor(errorNumber);
  if (reason == 0) {
    std::snprintf(text, capacity, "error %d", errorNumber);
    return;
  }
  std::snprintf(text, capacity, "%s", std::strerror(reason));
}

std::string_view shownName(std::string_view path) {
  return path.empty() ? std::string_view("standard input or output") : path;
}

void writeDiagnostic(std::string_view path, std::string_view reason) {
  static char line[PathText::kCapacity + 256];
  std::size_t size = 0;
  // Each piece as far as it fits, leaving room for the line end.
  auto add = [&](std::string_view piece) {
    std::size_t room = sizeof line - 1 - size;
    std::size_t taken = piece.size() < room ? piece.size() : room;
    std::memcpy(line + size, piece.data(), taken);
    size += taken;
  };
  add("zorek: ");
  add(path);
  add(": ");
  add(reason);
  line[size++] = '\n';
  // A break that arrives now takes effect at the next operation: the line is part of the
  // failure being reported, not a step of its own.
  holdBreaks();
  std::size_t put = 0;
  int error = fileSystem().write(FileSystem::kStandardError, line, size, put);
  releaseBreaks();
  // Nowhere is left to tell of a standard error that fails; the console carries the outcome.
  (void)error;
}

}  // namespace

void keepSystemReason(int errnoValue) {
  keptReason = errnoValue;
}

void forgetSystemReason() {
  keptReason = 0;
}

void noteFileFailure(std::string_view path, int errorNumber) {
  char reason[128];
  describe(errorNumber, reason, sizeof reason);
  writeDiagnostic(shownName(path), reason);
}

void noteFileRefusal(std::string_view path, std::string_view reason) {
  keptReason = 0;
  writeDiagnostic(shownName(path), reason);
}

void noteNotRegularFile(std::string_view path) {
  bool directory = fileSystem().isDirectory(PathText(path));
  noteFileRefusal(path, directory ? "Is a directory" : "Not a regular file");
}

void fatalFileError(std::string_view path, int errorNumber, Place place) {
  noteFileFailure(path, errorNumber);
  fatalError(errorNumber, place);
}
