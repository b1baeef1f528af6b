#include "run/recovery.h"

#include <algorithm>
#include <cstring>

#include "base/byte_file.h"
#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/number_text.h"
#include "console/console.h"
#include "console/screen_safe_text.h"
#include "run/kept_copy.h"
#include "run/run_state.h"

namespace {

struct Scan {
  Scan(RunState& scanningRun, const PathText& temp) : run(scanningRun), tempPath(temp) {
    std::string_view path = tempPath.view();
    std::size_t slash = path.rfind('/');
    directory = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    tempName = path.substr(directory.size());
  }
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;

  RunState& run;  // the input and output this run holds; its copy buffer to compare with
  PathText tempPath;
  std::string_view directory;  // the temp path up to its last '/', or empty
  std::string_view tempName;   // its last component
  std::string_view heldBack;   // this run's file that a left copy belongs to, if any
};

PathText entryPath(const Scan& scan, std::string_view entry) {
  PathText path(scan.directory);
  path.append(entry);
  return path;
}

// The note's target when the note is whole (one line, ended by its line end).
bool readNote(const PathText& copyName, PathText& target) {
  char text[PathText::kCapacity + 1];
  ByteFile note(module::kStaging);
  if (note.openForReading(noteNameOf(copyName)) != dos::kOk) return false;
  std::size_t got = 0;
  std::size_t read = 0;
  while (got < sizeof text && (read = note.readBlock(text + got, sizeof text - got)) > 0) {
    got += read;
  }
  note.close();
  if (got < 2 || got == sizeof text || text[got - 1] != '\n') return false;
  target.assign(std::string_view(text, got - 1));
  return !target.holdsNul();
}

// The name of this run's input or output when the body in the copy belongs to it.
std::string_view fileOfThisRun(const RunState& run, const PathText& target) {
  FileSystem::Identity identity = fileSystem().identify(target);
  if (identity.sameAs(fileSystem().identify(run.inputFile.handle()))) return run.inputName.view();
  if (identity.sameAs(fileSystem().identify(run.outputName))) return run.outputName.view();
  return {};
}

// Whether the file the body was for holds exactly what the copy holds: the run died before it
// cut the file, or after the file got the body back, so the copy is no longer needed.
bool fileEqualsCopy(RunState& run, const PathText& target, FileSystem::Handle copy) {
  ByteFile file(module::kStaging);
  if (file.openForReading(target) != dos::kOk) return false;
  constexpr std::size_t kHalf = sizeof run.copyBuffer / 2;
  char* mine = run.copyBuffer;
  char* theirs = run.copyBuffer + kHalf;
  bool same = true;
  for (;;) {
    std::size_t got = 0;
    if (fileSystem().read(copy, mine, kHalf, got) != dos::kOk) {
      file.abandon();
      return false;
    }
    std::size_t filled = 0;
    while (filled < got) {
      std::size_t more = file.readBlock(theirs + filled, got - filled);
      if (more == 0) break;
      filled += more;
    }
    if (filled != got || std::memcmp(mine, theirs, got) != 0) {
      same = false;
      break;
    }
    if (got == 0) {
      same = file.readBlock(theirs, 1) == 0;  // and not longer than the copy
      break;
    }
  }
  file.close();
  return same;
}

// What the file the body was for holds now, in one line: the user sees what putting the body
// back would replace (a message the run finished before it was killed, say).
class WhatItHolds {
 public:
  explicit WhatItHolds(const PathText& target) {
    add(target.view());
    FileSystem::Identity file = fileSystem().identify(target);
    if (!file.exists) {
      add(" is missing now");
      return;
    }
    if (file.size == 0) {
      add(" is empty now");
      return;
    }
    add(" now holds ");
    add(NumberText(static_cast<std::int64_t>(file.size)).view());
    add(" bytes, its first line: ");
    char start[kShownLine];
    std::size_t got = readStart(target, start, sizeof start);
    std::string_view line(start, got);
    line = line.substr(0, line.find_first_of("\r\n"));
    add(ScreenSafeText(line, ScreenTextKind::kForeign).view());
    if (line.size() == sizeof start) add("...");
  }
  std::string_view view() const { return std::string_view(text_, size_); }

 private:
  static constexpr std::size_t kShownLine = 60;

  static std::size_t readStart(const PathText& target, char* start, std::size_t capacity) {
    FileSystem::Handle handle = FileSystem::kNoHandle;
    if (!fileSystem().openRegularForReading(target, handle).ok()) return 0;
    std::size_t got = 0;
    (void)fileSystem().read(handle, start, capacity, got);
    (void)fileSystem().close(handle);
    return got;
  }
  void add(std::string_view piece) {
    std::size_t taken = std::min(piece.size(), sizeof text_ - size_);
    piece.copy(text_ + size_, taken);
    size_ += taken;
  }

  char text_[PathText::kCapacity + 256];
  std::size_t size_ = 0;
};

// A copy no run holds: a body to show when its note is whole, else litter to clear.
void showOrClearCopy(Scan& scan, const PathText& copyName) {
  FileSystem::Handle handle = FileSystem::kNoHandle;
  if (fileSystem().openForReading(copyName, handle) != dos::kOk) return;
  // Held while it is looked at, so two runs never clear or show one copy at once.
  if (fileSystem().tryLock(handle) != dos::kOk) {
    (void)fileSystem().close(handle);
    return;
  }
  PathText target;
  if (readNote(copyName, target) && !fileEqualsCopy(scan.run, target, handle)) {
    showKeptBody("A run that did not finish left the body of ", target.view(), " in ", copyName,
                 false, WhatItHolds(target).view());
    std::string_view mine = fileOfThisRun(scan.run, target);
    if (!mine.empty()) scan.heldBack = mine;
  } else {
    (void)fileSystem().remove(noteNameOf(copyName));
    (void)fileSystem().remove(linkNameOf(copyName));
    (void)fileSystem().remove(copyName);
  }
  (void)fileSystem().close(handle);
}

// A note or a link in the making whose copy is gone: the remains of a clearing or a staging
// that was cut short.
void clearRemainsWithoutCopy(const Scan& scan, std::string_view entry, std::size_t suffixSize) {
  PathText copyName = entryPath(scan, entry.substr(0, entry.size() - suffixSize));
  if (fileSystem().identify(copyName).exists) return;
  (void)fileSystem().remove(entryPath(scan, entry));
}

void visitEntry(std::string_view entry, void* context) {
  Scan& scan = *static_cast<Scan*>(context);
  switch (classifyKeptName(entry, scan.tempName)) {
    case KeptName::kCopy:
      showOrClearCopy(scan, entryPath(scan, entry));
      break;
    case KeptName::kNote:
      clearRemainsWithoutCopy(scan, entry, noteNameOf(PathText()).size());
      break;
    case KeptName::kLinkInMaking:
      clearRemainsWithoutCopy(scan, entry, linkNameOf(PathText()).size());
      break;
    case KeptName::kOther:
      break;
  }
}

}  // namespace

bool reportLeftCopies(RunState& run) {
  Scan scan(run, findTempPath());
  if (scan.tempName.empty()) return true;
  (void)fileSystem().listDirectoryOf(scan.tempPath, &visitEntry, &scan);
  if (scan.heldBack.empty()) return true;
  noteFileRefusal(scan.heldBack, "its body is in a copy left by a run that did not finish");
  console().writeLine(scan.heldBack,
                      " is left as it is until that copy is put back or cleared\x07");
  return false;
}
