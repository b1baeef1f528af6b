#include "run/recovery.h"

#include <algorithm>
#include <cstring>

#include "base/bounded_string.h"
#include "base/byte_file.h"
#include "base/checksum.h"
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
  Scan(const RunNames& runNames, BodyFiles& runFiles, const PathText& temp)
      : names(runNames), files(runFiles), tempPath(temp) {
    std::string_view path = tempPath.view();
    std::size_t slash = path.rfind('/');
    directory = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    tempName = path.substr(directory.size());
  }
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;

  const RunNames& names;  // the input and output this run holds
  BodyFiles& files;       // the input's handle; the copy buffer to compare with
  PathText tempPath;
  std::string_view directory;  // the temp path up to its last '/', or empty
  std::string_view tempName;   // its last component
  std::string_view heldBack;   // this run's file that a left copy belongs to, if any
  std::string_view finished;   // this run's file that a cut-short run had finished, if any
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
    regular_ = identity.regular;
    mine_ = identity.regular && identity.trustworthy();
    size_ = identity.size;
    identity_ = identity;
  }
  // Opened only to be read: the close has nothing to lose.
  ~OpenedEntry() {
    if (handle_ != FileSystem::kNoHandle) (void)fileSystem().close(handle_);
  }
  OpenedEntry(const OpenedEntry&) = delete;
  OpenedEntry& operator=(const OpenedEntry&) = delete;

  bool gone() const { return opened_ == dos::kFileNotFound; }
  bool mine() const { return opened_.ok() && mine_; }
  bool regular() const { return opened_.ok() && regular_; }
  const FileSystem::Identity& identity() const { return identity_; }
  FileSystem::Handle handle() const { return handle_; }
  std::uint64_t size() const { return size_; }

 private:
  FileStatus opened_;
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
  bool mine_ = false;
  bool regular_ = false;
  std::uint64_t size_ = 0;
  FileSystem::Identity identity_;
};

struct Note {
  // kNotMine: there, but not this user's alone (another user's, one that others may write, a
  // link, no regular file): what it says may be anybody's word.
  enum class State { kMissing, kNotMine, kNotWhole, kWhole } state = State::kMissing;
  PathText target;     // from a whole note, or the word of one not this user's alone
  bool sized = false;  // notes of older runs name the file only
  std::uint64_t size = 0;
  // The message the run finished over the file, once it had: its size, checksum and BID.
  bool recorded = false;
  std::uint64_t messageSize = 0;
  std::uint32_t checksum = 0;
  BoundedString<4> bid;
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

bool parseHex(std::string_view digits, std::uint32_t& value) {
  if (digits.size() != 8) return false;
  value = 0;
  for (char c : digits) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return true;
}

// The record line: "SIZE CHECKSUM" and " BID" when one was drawn. One cut short by a crash (no
// line end) is no record: the message was not yet flushed.
void parseRecord(std::string_view line, Note& note) {
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return;
  std::string_view rest = line.substr(space + 1);
  std::size_t second = rest.find(' ');
  std::string_view bid =
      second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  if (!parseSize(line.substr(0, space), note.messageSize) ||
      !parseHex(rest.substr(0, second), note.checksum) || bid.size() > 4) {
    return;
  }
  note.bid.assign(bid);
  note.recorded = true;
}

// The lines of a note: the file the body is for, the copy's size, then the record of the
// finished message; each counts only with its line end. False when the first line is not whole.
bool parseNote(std::string_view text, Note& note) {
  std::size_t firstEnd = text.find('\n');
  if (firstEnd == std::string_view::npos || firstEnd == 0) return false;
  note.target.assign(text.substr(0, firstEnd));
  if (note.target.holdsNul()) return false;
  std::string_view rest = text.substr(firstEnd + 1);
  if (rest.empty()) return true;
  std::size_t sizeEnd = rest.find('\n');
  // A size line cut short: the note was never whole, and the file never cut.
  if (sizeEnd == std::string_view::npos || !parseSize(rest.substr(0, sizeEnd), note.size)) {
    return false;
  }
  note.sized = true;
  rest = rest.substr(sizeEnd + 1);
  std::size_t recordEnd = rest.find('\n');
  if (recordEnd != std::string_view::npos) parseRecord(rest.substr(0, recordEnd), note);
  return true;
}

// The note beside a copy: whole when it is this user's own and its first lines end in their
// line ends. One that is not this user's alone is read for what it says, if it is a file.
Note readNote(const PathText& copyName) {
  Note note;
  OpenedEntry file(noteNameOf(copyName));
  if (file.gone()) return note;
  note.state = file.mine() ? Note::State::kNotWhole : Note::State::kNotMine;
  if (!file.regular()) return note;
  char text[PathText::kCapacity + 64];
  std::size_t got = 0;
  std::size_t read = 0;
  while (got < sizeof text &&
         fileSystem().read(file.handle(), text + got, sizeof text - got, read).ok() && read > 0) {
    got += read;
  }
  Note parsed;
  if (got == sizeof text || !parseNote(std::string_view(text, got), parsed)) return note;
  parsed.state = file.mine() ? Note::State::kWhole : Note::State::kNotMine;
  return parsed;
}

// Removes an entry of this user's own runs, and nothing else.
void removeIfMine(const PathText& path) {
  FileSystem::Identity entry = fileSystem().identifyEntry(path);
  // Litter that stays is looked at again, and cleared, by the next run.
  if (entry.regular && entry.trustworthy()) (void)fileSystem().remove(path);
}

// The name of this run's input or output when the body in the copy belongs to it.
std::string_view fileOfThisRun(const Scan& scan, const PathText& target) {
  FileSystem::Identity identity = fileSystem().identify(target);
  if (identity.sameAs(scan.files.input)) {
    return scan.names.inputName.view();
  }
  if (identity.sameAs(fileSystem().identify(scan.names.outputName))) {
    return scan.names.outputName.view();
  }
  return {};
}

// What a file was found to hold, against what would let its copy go: read back from the page
// cache is not yet on the disk, so a match counts only once the file is flushed (a power cut
// would otherwise leave it torn with its copy and note gone).
enum class Match { kDiffers, kOnDisk, kNotFlushed };

Match flushedWhenSame(ByteFile& file, bool same) {
  Match match = Match::kDiffers;
  if (same)
    match = fileSystem().syncToDisk(file.handle()).ok() ? Match::kOnDisk : Match::kNotFlushed;
  file.close();
  return match;
}

constexpr std::string_view kNotFlushed = "its file could not be flushed to disk";

// Whether the file the body was for holds exactly what the copy holds: the run died before it
// cut the file, or after the file got the body back, so the copy is no longer needed.
Match fileEqualsCopy(BodyFiles& files, const PathText& target, FileSystem::Handle copy) {
  ByteFile file(module::kStaging);
  if (file.openRegularForReading(target) != dos::kOk) return Match::kDiffers;
  constexpr std::size_t kHalf = sizeof files.copyBuffer / 2;
  char* mine = files.copyBuffer;
  char* theirs = files.copyBuffer + kHalf;
  bool same = true;
  for (;;) {
    std::size_t got = 0;
    if (fileSystem().read(copy, mine, kHalf, got) != dos::kOk) {
      file.abandon();
      return Match::kDiffers;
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
  return flushedWhenSame(file, same);
}

// Whether the file the body was for holds exactly the message that the run recorded as
// finished over it: then the run died only before it could clear its copy.
Match holdsRecordedMessage(BodyFiles& files, const PathText& target, const Note& note) {
  if (!note.recorded || fileSystem().identify(target).size != note.messageSize)
    return Match::kDiffers;
  ByteFile file(module::kStaging);
  if (file.openRegularForReading(target) != dos::kOk) return Match::kDiffers;
  Checksum sum;
  std::uint64_t size = 0;
  for (;;) {
    std::size_t got = file.readBlock(files.copyBuffer, sizeof files.copyBuffer);
    if (got == 0) break;
    sum.add(files.copyBuffer, got);
    size += got;
  }
  return flushedWhenSame(file, size == note.messageSize && sum.value() == note.checksum);
}

// What the file the body was for holds now, in one line: the user sees what putting the body
// back would replace, and that it is not the message the run finished (that one is known).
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
    add(" is not the message that run finished (cut short, or changed since): it holds ");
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
    // Only a glimpse beside the file's name: a start that cannot be read shows as none.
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

// The copy's body may have no other home: it is named, with the way to put it back, and a run
// on that file is held back. `trusted`: its note is this user's alone.
void showBody(Scan& scan, const PathText& copyName, const Note& note, bool trusted) {
  PathText target(note.target.empty() ? std::string_view("FILE") : note.target.view());
  ShownTarget shown(target.view());
  PathText aside(WhatItHolds(target, shown.view()).view());
  if (note.target.empty()) {
    aside.assign("its note does not say which file it is for: put that name in place of FILE");
  } else if (!trusted) {
    aside.append(
        "\r\n  its note is not yours alone: make sure of that name before you put it back");
  }
  showKeptBody("A run that did not finish left the body of ", shown.view(), " in ", copyName, false,
               aside.view());
  std::string_view held =
      note.target.empty() ? std::string_view() : fileOfThisRun(scan, note.target);
  if (!held.empty()) scan.heldBack = held;
}

// The run that left the copy had finished its message: the file is left as it is, and the copy
// and its note, no longer anybody's only home of a body, go.
void clearFinished(Scan& scan, const PathText& copyName, const OpenedEntry& copy,
                   const Note& note) {
  ShownTarget shown(note.target.view());
  console().write("A run that did not finish had written ");
  console().write(shown.view());
  if (!note.bid.empty()) {
    console().write(" whole (BID ");
    console().write(note.bid.view());
    console().write(")");
  } else {
    console().write(" whole");
  }
  console().writeLine("; it is left as it is, and the copy of its body cleared");
  std::string_view held = fileOfThisRun(scan, note.target);
  if (!held.empty()) scan.finished = held;
  removeIfMine(noteNameOf(copyName));
  removeIfSame(copyName, copy.identity());
}

// A copy no run holds: a body to show when this user's run left it beside a note, litter to
// clear when it is this user's and its own note says it never held the only body (or there is
// no note), and left alone when it is not this user's own. A copy beside a note that is not
// this user's alone may still hold the only body: it is shown, never cleared.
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
  if (note.state == Note::State::kNotMine) {
    showBody(scan, copyName, note, false);
    return;
  }
  if (note.state == Note::State::kWhole && note.sized && note.size != copy.size()) {
    leaveAlone(scan, entry, "not the size its note gives");
    return;
  }
  if (note.state == Note::State::kWhole) {
    Match same = fileEqualsCopy(scan.files, note.target, copy.handle());
    Match finished =
        same == Match::kDiffers ? holdsRecordedMessage(scan.files, note.target, note) : same;
    if (finished == Match::kNotFlushed) {
      leaveAlone(scan, entry, kNotFlushed);
      return;
    }
    if (same == Match::kDiffers) {
      if (finished == Match::kOnDisk) {
        clearFinished(scan, copyName, copy, note);
      } else {
        showBody(scan, copyName, note, true);
      }
      return;
    }
  }
  // No note, one cut short before the file was ever cut, or the file holds the body again.
  if (note.state != Note::State::kMissing) removeIfMine(noteNameOf(copyName));
  removeIfMine(linkNameOf(copyName));
  removeIfSame(copyName, copy.identity());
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

// A directory that is not there holds no copy, and staging tells of it. One that is there but
// cannot be read (write-only, a drop box) may hold this input's body in a copy: a run now could
// make a message of a body cut short, so it stops before anything changes.
bool goesOnUnlisted(const Scan& scan, const FileStatus& listed) {
  if (listed.missing()) return true;
  std::string_view directory = scan.directory.empty() ? "." : scan.directory;
  noteFileFailure(directory, listed);
  noteFileRefusal(scan.names.inputName.view(),
                  "left as it is: a copy left there by a run that did not finish cannot be "
                  "looked for");
  console().writeLine("Temp. file open error\x07");
  return false;
}

}  // namespace

bool reportAndClearLeftCopies(const RunNames& names, BodyFiles& files) {
  Scan scan(names, files, findTempPath());
  if (scan.tempName.empty()) return true;
  FileStatus listed = fileSystem().listDirectoryOf(scan.tempPath, &visitEntry, &scan);
  if (!listed.ok()) return goesOnUnlisted(scan, listed);
  if (scan.heldBack.empty() && scan.finished.empty()) return true;
  if (scan.heldBack.empty()) {
    noteFileRefusal(scan.finished,
                    "finished by a run that was cut short before it cleared its copy");
    console().writeLine(scan.finished, " is left as it is; the next run goes on as usual\x07");
    return false;
  }
  noteFileRefusal(scan.heldBack, "its body is in a copy left by a run that did not finish");
  console().writeLine(scan.heldBack,
                      " is left as it is until that copy is put back or cleared\x07");
  return false;
}
