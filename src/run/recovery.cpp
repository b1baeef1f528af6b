#include "run/recovery.h"

#include <algorithm>
#include <cstring>

#include "base/byte_file.h"
#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/number_text.h"
#include "console/console.h"
#include "console/display_width.h"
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

// The directory of the scan as a standard-error line names it.
std::string_view shownDirectory(const Scan& scan) {
  std::string_view directory = scan.directory;
  if (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  return directory.empty() ? std::string_view(".") : directory;
}

// What is not this user's own, or not what this user's runs make, is never cleared or shown:
// it is left where it is with one line on standard error.
void leaveAlone(const Scan& scan, std::string_view entry, std::string_view why) {
  PathText reason("left alone: ");
  for (std::string_view piece : {entry, std::string_view(" ("), why, std::string_view(")")}) {
    reason.append(piece);
  }
  noteFileRefusal(shownDirectory(scan), reason.view());
}

// An entry opened as itself (no link followed, no wait on a FIFO), and whether it is a regular
// file that only this user may change; closed again at the end of the scope.
class OpenedEntry {
 public:
  explicit OpenedEntry(const PathText& path) {
    opened_ = fileSystem().openEntryForReading(path, handle_);
    if (!opened_.ok()) return;
    FileSystem::Identity identity = fileSystem().identify(handle_);
    mine_ = identity.regular && identity.trustworthy();
    size_ = identity.size;
  }
  ~OpenedEntry() {
    if (handle_ != FileSystem::kNoHandle) (void)fileSystem().close(handle_);
  }
  OpenedEntry(const OpenedEntry&) = delete;
  OpenedEntry& operator=(const OpenedEntry&) = delete;

  bool gone() const { return opened_ == dos::kFileNotFound; }
  bool mine() const { return opened_.ok() && mine_; }
  FileSystem::Handle handle() const { return handle_; }
  std::uint64_t size() const { return size_; }

 private:
  FileStatus opened_;
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
  bool mine_ = false;
  std::uint64_t size_ = 0;
};

struct Note {
  enum class State { kMissing, kNotMine, kNotWhole, kWhole } state = State::kMissing;
  PathText target;
  bool sized = false;  // notes of older runs name the file only
  std::uint64_t size = 0;
};

bool parseSize(std::string_view digits, std::uint64_t& size) {
  if (digits.empty() || digits.size() > 19) return false;
  size = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// The note beside a copy: whole when it is this user's own, and its lines (the file the body
// is for, then the copy's size) end in their line ends.
Note readNote(const PathText& copyName) {
  Note note;
  OpenedEntry file(noteNameOf(copyName));
  if (file.gone()) return note;
  note.state = Note::State::kNotMine;
  if (!file.mine()) return note;
  note.state = Note::State::kNotWhole;
  char text[PathText::kCapacity + 32];
  std::size_t got = 0;
  std::size_t read = 0;
  while (got < sizeof text &&
         fileSystem().read(file.handle(), text + got, sizeof text - got, read).ok() && read > 0) {
    got += read;
  }
  std::string_view whole(text, got);
  if (got == sizeof text || !whole.ends_with('\n')) return note;
  std::size_t firstEnd = whole.find('\n');
  std::string_view rest = whole.substr(firstEnd + 1);
  if (!rest.empty() && !parseSize(rest.substr(0, rest.size() - 1), note.size)) return note;
  note.sized = !rest.empty();
  note.target.assign(whole.substr(0, firstEnd));
  if (note.target.empty() || note.target.holdsNul()) return note;
  note.state = Note::State::kWhole;
  return note;
}

// Removes an entry of this user's own runs, and nothing else.
void removeIfMine(const PathText& path) {
  FileSystem::Identity entry = fileSystem().identifyEntry(path);
  if (entry.regular && entry.trustworthy()) (void)fileSystem().remove(path);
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
  if (file.openRegularForReading(target) != dos::kOk) return false;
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
  WhatItHolds(const PathText& target, std::string_view shown) {
    add(shown);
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
  std::string_view view() const { return text_.view(); }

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
  void add(std::string_view piece) { text_.append(piece); }

  PathText text_;  // a name and a line: what fits of them
};

// The note's file name fit for the screen and a shell: every control byte shown as an escape.
class ShownTarget {
 public:
  explicit ShownTarget(std::string_view target) {
    while (!target.empty()) {
      // Pieces the screen rule takes whole, never split inside a character.
      std::size_t piece = std::min(target.size(), ScreenSafeText::kMaxSource);
      while (piece < target.size() && piece > 1 && isUtf8Continuation(target[piece])) --piece;
      text_.append(ScreenSafeText(target.substr(0, piece), ScreenTextKind::kForeign).view());
      target.remove_prefix(piece);
    }
  }
  std::string_view view() const { return text_.view(); }

 private:
  PathText text_;
};

// A copy no run holds: a body to show when this user's run left it with a whole note that
// matches it, litter to clear when it is this user's and never held the only body, and left
// alone when it is not this user's own.
void showOrClearCopy(Scan& scan, std::string_view entry) {
  PathText copyName = entryPath(scan, entry);
  OpenedEntry copy(copyName);
  if (copy.gone()) return;
  if (!copy.mine()) {
    leaveAlone(scan, entry, "not yours");
    return;
  }
  // Held while it is looked at, so two runs never clear or show one copy at once.
  if (fileSystem().tryLock(copy.handle()) != dos::kOk) return;
  Note note = readNote(copyName);
  if (note.state == Note::State::kWhole && note.sized && note.size != copy.size()) {
    leaveAlone(scan, entry, "not the size its note gives");
    return;
  }
  if (note.state == Note::State::kWhole && !fileEqualsCopy(scan.run, note.target, copy.handle())) {
    ShownTarget shown(note.target.view());
    PathText target(note.target);
    showKeptBody("A run that did not finish left the body of ", shown.view(), " in ", copyName,
                 false, WhatItHolds(target, shown.view()).view());
    std::string_view held = fileOfThisRun(scan.run, note.target);
    if (!held.empty()) scan.heldBack = held;
    return;
  }
  // A note that is not this user's was never this copy's: this user's runs make their own.
  if (note.state == Note::State::kNotMine) {
    leaveAlone(scan, noteNameOf(PathText(entry)).view(), "not yours");
  } else if (note.state != Note::State::kMissing) {
    removeIfMine(noteNameOf(copyName));
  }
  removeIfMine(linkNameOf(copyName));
  (void)fileSystem().remove(copyName);
}

// A note or a link in the making whose copy is gone: the remains of a clearing or a staging
// that was cut short, cleared when this user's own (another's is left without a word: it
// names no copy of this user's).
void clearRemainsWithoutCopy(const Scan& scan, std::string_view entry, std::size_t suffixSize) {
  PathText copyName = entryPath(scan, entry.substr(0, entry.size() - suffixSize));
  if (fileSystem().identify(copyName).exists) return;
  removeIfMine(entryPath(scan, entry));
}

void visitEntry(std::string_view entry, void* context) {
  Scan& scan = *static_cast<Scan*>(context);
  switch (classifyKeptName(entry, scan.tempName)) {
    case KeptName::kCopy:
      showOrClearCopy(scan, entry);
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
