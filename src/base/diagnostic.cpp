#include "base/diagnostic.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/break_flag.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/pending_output.h"
#include "base/run_end.h"

namespace {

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

std::string_view shownName(std::string_view path) {
  return path.empty() ? std::string_view("standard input or output") : path;
}

// Standard error's lines, put together in one buffer and written in one piece. Each piece goes in
// as far as it fits, leaving room for the line end and whatever room is kept for later lines.
class DiagnosticLines {
 public:
  void keepRoom(std::size_t bytes) { kept_ = bytes; }
  void add(std::string_view piece) {
    std::size_t limit = sizeof text_ - 1 - kept_;
    std::size_t room = size_ < limit ? limit - size_ : 0;
    std::size_t taken = piece.size() < room ? piece.size() : room;
    std::memcpy(text_ + size_, piece.data(), taken);
    size_ += taken;
  }
  void endLine() { text_[size_++] = '\n'; }
  void write() {
    // A break that arrives now takes effect at the next operation: the line is part of the
    // failure being reported, not a step of its own.
    holdBreaks();
    // What the console has gathered comes first, as it was written first.
    writePendingOutput();
    std::size_t put = 0;
    // Nowhere is left to tell of a standard error that fails; the console carries the outcome.
    (void)fileSystem().write(FileSystem::kStandardError, text_, size_, put);
    releaseBreaks();
  }

 private:
  char text_[PathText::kCapacity + 256];
  std::size_t size_ = 0;
  std::size_t kept_ = 0;
};

void writeProblem(std::initializer_list<std::string_view> pieces, std::string_view nextLine) {
  DiagnosticLines lines;
  // The first line is cut where it must be, so that the next one always fits.
  lines.keepRoom(nextLine.empty() ? 0 : nextLine.size() + 1);
  lines.add("zorek: ");
  for (std::string_view piece : pieces) lines.add(piece);
  lines.endLine();
  if (!nextLine.empty()) {
    lines.keepRoom(0);
    lines.add(nextLine);
    lines.endLine();
  }
  lines.write();
}

void writeDiagnostic(std::string_view path, std::string_view reason) {
  writeProblem({path, ": ", reason}, {});
}

}  // namespace

// The system's own reason when it can be the cause of the number (a status put together by hand
// may pair a number with a reason of another failure).
void describeFailure(const FileStatus& status, char* text, std::size_t capacity) {
  int reason = status.reason;
  if (reason == 0 || !errnoGivesErrorNumber(reason, status.error)) reason = errnoFor(status.error);
  if (reason == 0) {
    std::snprintf(text, capacity, "error %d", status.error);
    return;
  }
  std::snprintf(text, capacity, "%s", std::strerror(reason));
}

void noteFileFailure(std::string_view path, const FileStatus& status) {
  char reason[128];
  describeFailure(status, reason, sizeof reason);
  writeDiagnostic(shownName(path), reason);
}

void noteFileRefusal(std::string_view path, std::string_view reason) {
  writeDiagnostic(shownName(path), reason);
}

void noteNotRegularFile(std::string_view path) {
  bool directory = fileSystem().isDirectory(PathText(path));
  noteFileRefusal(path, directory ? "Is a directory" : "Not a regular file");
}

void noteProblem(std::initializer_list<std::string_view> pieces) {
  writeProblem(pieces, {});
}

void noteUsageProblem(std::initializer_list<std::string_view> pieces) {
  writeProblem(pieces, "Try 'zorek --help'.");
}

void fatalFileError(std::string_view path, const FileStatus& status, Place place) {
  noteFileFailure(path, status);
  fatalError(status.error, place);
}
