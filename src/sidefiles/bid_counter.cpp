#include "sidefiles/bid_counter.h"

#include "base/break_flag.h"
#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/number_text.h"
#include "base/own_file_names.h"
#include "base/run_end.h"
#include "base/text_file.h"
#include "console/console.h"
#include "sidefiles/side_file.h"

namespace {

// Wraps like the 16-bit arithmetic of the counter, without signed overflow.
std::int16_t wrap16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

// Where the counter lives: a counter shared through a symbolic link is read and written at its
// target, so every setup that links to it goes on counting in the one file. Which file that
// is, is the choice of whoever made the links, and only links nobody else could have put there
// are followed.
struct CounterPlace {
  PathText entry;  // the name in the setup's directory
  PathText path;   // where the counter is: the entry, or the end of its links
  bool linked = false;
  bool refused = false;  // a link in a shared directory, reported
};

CounterPlace locateCounter() {
  CounterPlace place;
  place.entry = findOwnFile(own::kCounter);
  place.path = place.entry;
  FileSystem::LinkWalk walk = followSideFileLinks(place.path, place.entry.view());
  if (walk == FileSystem::LinkWalk::kUntrusted) {
    place.refused = true;
    return place;
  }
  if (walk == FileSystem::LinkWalk::kTooLong) {
    fatalFileError(place.path.view(), dos::kPathNotFound, Place{module::kBidCounter, site::kOpen});
  }
  place.linked = !place.path.view().empty() && place.path.view() != place.entry.view();
  return place;
}

struct CounterReading {
  bool refused = false;  // no regular file, or not this user's to write: reported
  bool existed = false;
  std::int16_t value = 1;
  FileSystem::Identity file;  // the counter as it was read
};

// The counter looked up again, its links followed and the file at their end opened in one walk,
// as locateCounter and openSideFile would one after the other.
FileStatus openCounter(TextReader& reader, CounterPlace& place) {
  place.entry = findOwnFile(own::kCounter);
  place.path = place.entry;
  FileSystem::LinkWalk walk = FileSystem::LinkWalk::kEnd;
  FileStatus error = reader.openRegularAtLinksEndBounded(place.path, walk);
  if (walk == FileSystem::LinkWalk::kTooLong) {
    fatalFileError(place.path.view(), dos::kPathNotFound, Place{module::kBidCounter, site::kOpen});
  }
  PathText directory = sideFileDirectory(own::kCounter.variable);
  tellSideFileRefusal(error, walk, place.entry.view(), place.path.view(),
                      {directory.view(), "ZOREK.BID is not a regular file\x07"});
  place.refused = walk == FileSystem::LinkWalk::kUntrusted;
  place.linked = !place.path.view().empty() && place.path.view() != place.entry.view();
  return error;
}

// The counter opened by openCounter (`error` its open), read.
CounterReading readBidCounter(const CounterPlace& place, TextReader& reader,
                              const FileStatus& error) {
  CounterReading reading;
  PathText directory = sideFileDirectory(own::kCounter.variable);
  if (error == FileSystem::kNotRegularFile) {
    reading.refused = true;
    return reading;
  }
  // A link that names no file names a counter that lives somewhere else: starting a new one
  // here would hand out BIDs that counter has given already.
  if (place.linked && !error.ok()) {
    fatalFileError(place.path.view(), error, Place{module::kBidCounter, site::kOpen});
  }
  // A missing counter is created anew, as its console lines say: nothing failed.
  if (error.missing()) {
    console().writeLine(directory.view(), "ZOREK.BID Not found ");
    return reading;
  }
  // A counter that is there but cannot be read is no missing one: starting again at 1 would
  // repeat BIDs that other systems drop as duplicates.
  if (error != dos::kOk)
    fatalFileError(place.path.view(), error, Place{module::kBidCounter, site::kOpen});
  reading.existed = true;
  reading.file = fileSystem().identify(reader.handle());
  BoundedString<255> line;
  reader.readLine(line);
  reader.close();
  reading.value = parseCounter(line.view());
  return reading;
}

// Ends the run over a failed step of the replacement, leaving the counter as it was. The new
// file `made` goes by its name only while that name still is it: in a setup directory that
// others may change, it may be someone else's by now.
[[noreturn]] void failReplacement(FileSystem::Handle handle, const PathText& fresh,
                                  const FileSystem::Identity& made, const FileStatus& error,
                                  std::uint16_t where) {
  // Tidying after the failure that is told: the counter itself was never touched.
  if (handle != FileSystem::kNoHandle) (void)fileSystem().close(handle);
  bool same = false;
  (void)fileSystem().removeIfSame(fresh, made, same);
  fatalFileError(fresh.view(), error, Place{module::kBidCounter, where});
}

// The counter's line: the number and CR LF, a few bytes, so one write puts it on one sector of
// the disk at once.
struct CounterText {
  explicit CounterText(std::int16_t value) {
    NumberText number(value);
    number.view().copy(bytes, number.view().size());
    length = number.view().size();
    bytes[length++] = '\r';
    bytes[length++] = '\n';
  }
  char bytes[16];
  std::size_t length = 0;
};

// The next number goes to a new file beside the counter, which is flushed and renamed over it:
// at every instant the counter holds the old number or the new one, whatever stops the run.
void replaceBidCounter(const PathText& path, std::int16_t value, bool existed) {
  if (!existed) console().writeLine("Creating ZOREK.BID");
  PathText fresh;
  FileSystem::Handle handle = FileSystem::kNoHandle;
  FileStatus error = fileSystem().createReplacement(path, fresh, handle);
  if (error != dos::kOk) {
    // Going on past a counter that stays would hand this run's BID out again.
    if (existed) fatalFileError(path.view(), error, Place{module::kBidCounter, site::kOpen});
    noteFileFailure(path.view(), error);
    console().writeLine(sideFileDirectory(own::kCounter.variable).view(),
                        "ZOREK.BID Write Error\x07");
    return;
  }
  FileSystem::Identity made = fileSystem().identify(handle);
  CounterText text(value);
  std::size_t put = 0;
  error = fileSystem().write(handle, text.bytes, text.length, put);
  if (error != dos::kOk) failReplacement(handle, fresh, made, error, site::kWrite);
  error = fileSystem().syncToDisk(handle);
  if (error != dos::kOk) failReplacement(handle, fresh, made, error, site::kSync);
  FileSystem::Handle closing = handle;
  handle = FileSystem::kNoHandle;
  error = fileSystem().close(closing);
  if (error != dos::kOk) failReplacement(handle, fresh, made, error, site::kClose);
  // Only the file this run wrote becomes the counter.
  if (!fileSystem().identifyEntry(fresh).sameAs(made)) {
    failReplacement(handle, fresh, made, FileStatus{dos::kAccessDenied, 0}, site::kRename);
  }
  error = fileSystem().rename(fresh, path);
  if (error != dos::kOk) failReplacement(handle, fresh, made, error, site::kRename);
  // The new name is on the disk before the BID goes out.
  error = fileSystem().syncDirectoryOf(path);
  if (error != dos::kOk)
    fatalFileError(path.view(), error, Place{module::kBidCounter, site::kSync});
}

// A counter with more than one name (setups that share it through hard links) is written in
// place, so that every name sees the new number, and is locked itself from before it is read:
// the runs of the other setups lock other directories. The line goes over the old one at the
// start of the file in one write, then the file ends after it; a crash between the two leaves
// the new line first, which is all a reading takes.
class SharedCounter {
 public:
  // `file`: the counter as opened to be read (nothing when it was not).
  SharedCounter(const PathText& path, const FileSystem::Identity& file) : path_(path) {
    if (!file.regular || file.links <= 1) return;
    FileStatus error = fileSystem().openEntryForUpdate(path, handle_);
    if (!error.ok()) fail(error, site::kOpen);
    error = fileSystem().lock(handle_);
    if (!error.ok()) fail(error, site::kLock);
  }
  // By now the new number is written and on the disk (write syncs it), or was never written.
  ~SharedCounter() {
    if (handle_ != FileSystem::kNoHandle) (void)fileSystem().close(handle_);
  }
  SharedCounter(const SharedCounter&) = delete;
  SharedCounter& operator=(const SharedCounter&) = delete;

  bool shared() const { return handle_ != FileSystem::kNoHandle; }
  // `read`: the counter as it was read, which must still be the file at hand.
  void write(const FileSystem::Identity& read, std::int16_t value);

 private:
  [[noreturn]] void fail(const FileStatus& error, std::uint16_t where) {
    // `error` is the failure told; the close only lets the file go.
    if (handle_ != FileSystem::kNoHandle) (void)fileSystem().close(handle_);
    handle_ = FileSystem::kNoHandle;
    fatalFileError(path_.view(), error, Place{module::kBidCounter, where});
  }

  const PathText& path_;
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
};

void SharedCounter::write(const FileSystem::Identity& read, std::int16_t value) {
  // Still the file that was read, not one put in its place since.
  if (!fileSystem().identify(handle_).sameAs(read)) fail(dos::kAccessDenied, site::kOpen);
  CounterText text(value);
  std::size_t put = 0;
  FileStatus error = fileSystem().writeAt(handle_, 0, text.bytes, text.length, put);
  if (!error.ok()) fail(error, site::kWrite);
  error = fileSystem().cutTo(handle_, text.length);
  if (!error.ok()) fail(error, site::kWrite);
  error = fileSystem().syncToDisk(handle_);
  if (!error.ok()) fail(error, site::kSync);
  FileSystem::Handle closing = handle_;
  handle_ = FileSystem::kNoHandle;
  error = fileSystem().close(closing);
  if (!error.ok()) fail(error, site::kClose);
}

// Two runs drawing at once must not get the same BID: the directory where the counter lives is
// locked across read, advance and write, so setups that share it through links take the one
// lock. Without a directory there is no counter to share; any other failure to lock would let
// two runs draw the same BID, so it ends the run.
class CounterLock {
 public:
  explicit CounterLock(const PathText& path) {
    FileStatus error = fileSystem().lockDirectoryOf(path, handle_);
    if (!error.ok() && !error.missing()) {
      fatalFileError(path.view(), error, Place{module::kBidCounter, site::kLock});
    }
  }
  ~CounterLock() { fileSystem().unlock(handle_); }
  CounterLock(const CounterLock&) = delete;
  CounterLock& operator=(const CounterLock&) = delete;

 private:
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
};

bool drawBid(Answers& answers) {
  CounterPlace before = locateCounter();
  if (before.refused) return false;
  CounterLock lock(before.path);
  // The name may have been created or respelled by the run that held the lock before us.
  BufferedTextReader<512> reader(module::kBidCounter);
  CounterPlace place;
  FileStatus opened = openCounter(reader, place);
  if (place.refused) return false;
  // A counter shared through hard links is locked itself before a byte of it is read. The read
  // may wait on a slow disk, and a break then simply ends the run; only the writing must not
  // stop halfway.
  SharedCounter shared(
      place.path, opened.ok() ? fileSystem().identify(reader.handle()) : FileSystem::Identity{});
  CounterReading reading = readBidCounter(place, reader, opened);
  if (reading.refused) return false;
  std::int16_t next = nextCounter(reading.value);
  withBreaksHeld([&] {
    if (shared.shared()) {
      shared.write(reading.file, next);
    } else {
      replaceBidCounter(place.path, next, reading.existed);
    }
  });
  answers.bid = formatBid(reading.value);
  answers.bidDrawn = true;
  return true;
}

}  // namespace

std::int16_t parseCounter(std::string_view text) {
  std::int16_t value = 0;
  std::size_t taken = 0;
  // An empty line has no digit to read: it counts as not a number.
  if (text.empty()) return -1;
  do {
    char c = text[taken];
    if (c < '0' || c > '9') {
      value = -1;
    } else {
      value = wrap16(static_cast<std::int32_t>(value) * 10 + (c - '0'));
      ++taken;
    }
  } while (taken != text.size() && value != -1);
  return value;
}

std::int16_t nextCounter(std::int16_t value) {
  std::int16_t next = wrap16(static_cast<std::int32_t>(value) + 1);
  // C++ division truncates towards zero, so the remainder has the sign of the dividend.
  return static_cast<std::int16_t>(next % 10000);
}

BoundedString<4> formatBid(std::int16_t value) {
  BoundedString<4> digits;
  digits.assign(NumberText(value).view());
  BoundedString<4> bid;
  for (std::size_t pad = digits.size(); pad < 4; ++pad) bid.appendChar('0');
  bid.append(digits.view());
  return bid;
}

std::string_view takeBid(Answers& answers) {
  if (!answers.bidDrawn && !drawBid(answers)) return {};
  return answers.bid.view();
}
