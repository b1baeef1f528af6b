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

// Where the counter lives: a counter shared through a symbolic link is read and replaced at its
// target, so every setup that links to it goes on counting in the one file.
PathText counterPath() {
  PathText path = ownFilePath(own::kCounter);
  fileSystem().findIgnoringCase(path);
  if (!fileSystem().followLinks(path)) {
    fatalFileError(path.view(), dos::kPathNotFound, Place{module::kBidCounter, site::kOpen});
  }
  return path;
}

struct CounterReading {
  bool refused = false;  // no regular file: reported, and the run ends
  bool existed = false;
  std::int16_t value = 1;
};

CounterReading readBidCounter(const PathText& path) {
  CounterReading reading;
  BufferedTextReader<512> reader(module::kBidCounter);
  PathText directory = sideFileDirectory(own::kCounter.variable);
  FileStatus error = openSideFile(reader, path, path.view(),
                                  {directory.view(), "ZOREK.BID is not a regular file\x07"});
  if (error == FileSystem::kNotRegularFile) {
    reading.refused = true;
    return reading;
  }
  // A missing counter is created anew, as its console lines say: nothing failed.
  if (error == dos::kFileNotFound || error == dos::kPathNotFound) {
    console().writeLine(directory.view(), "ZOREK.BID Not found ");
    return reading;
  }
  // A counter that is there but cannot be read is no missing one: starting again at 1 would
  // repeat BIDs that other systems drop as duplicates.
  if (error != dos::kOk)
    fatalFileError(path.view(), error, Place{module::kBidCounter, site::kOpen});
  reading.existed = true;
  BoundedString<255> line;
  reader.readLine(line);
  reader.close();
  reading.value = parseCounter(line.view());
  return reading;
}

// Ends the run over a failed step of the replacement, leaving the counter as it was.
[[noreturn]] void failReplacement(FileSystem::Handle handle, const PathText& fresh,
                                  const FileStatus& error, std::uint16_t where) {
  if (handle != FileSystem::kNoHandle) (void)fileSystem().close(handle);
  (void)fileSystem().remove(fresh);
  fatalFileError(fresh.view(), error, Place{module::kBidCounter, where});
}

// The next number goes to a new file beside the counter, which is flushed and renamed over it:
// at every instant the counter holds the old number or the new one, whatever stops the run.
void writeBidCounter(const PathText& path, std::int16_t value, bool existed) {
  if (!existed) console().writeLine("Creating ZOREK.BID");
  PathText fresh;
  FileSystem::Handle handle = FileSystem::kNoHandle;
  FileStatus error = fileSystem().createReplacement(path, fresh, handle);
  if (error != dos::kOk) {
    // Going on past a counter that stays would hand this run's BID out again.
    if (existed) fatalFileError(path.view(), error, Place{module::kBidCounter, site::kOpen});
    noteFileFailure(path.view(), error);
    console().writeLine(sideFileDirectory("ZOENV").view(), "ZOREK.BID Write Error\x07");
    return;
  }
  char text[16];
  NumberText number(value);
  std::string_view digits = number.view();
  digits.copy(text, digits.size());
  std::size_t length = digits.size();
  text[length++] = '\r';
  text[length++] = '\n';
  std::size_t put = 0;
  error = fileSystem().write(handle, text, length, put);
  if (error == dos::kOk && put < length) error = dos::kDiskFull;
  if (error != dos::kOk) failReplacement(handle, fresh, error, site::kWrite);
  error = fileSystem().syncToDisk(handle);
  if (error != dos::kOk) failReplacement(handle, fresh, error, site::kSync);
  FileSystem::Handle closing = handle;
  handle = FileSystem::kNoHandle;
  error = fileSystem().close(closing);
  if (error != dos::kOk) failReplacement(handle, fresh, error, site::kClose);
  error = fileSystem().rename(fresh, path);
  if (error != dos::kOk) failReplacement(handle, fresh, error, site::kRename);
  // The new name is on the disk before the BID goes out.
  error = fileSystem().syncDirectoryOf(path);
  if (error != dos::kOk)
    fatalFileError(path.view(), error, Place{module::kBidCounter, site::kSync});
}

// Two runs drawing at once must not get the same BID: the directory where the counter lives is
// locked across read, advance and write, so setups that share it through links take the one
// lock. Without a directory there is no counter to share; any other failure to lock would let
// two runs draw the same BID, so it ends the run.
class CounterLock {
 public:
  explicit CounterLock(const PathText& path) {
    FileStatus error = fileSystem().lockDirectoryOf(path, handle_);
    if (error != dos::kOk && error != dos::kFileNotFound && error != dos::kPathNotFound) {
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
  CounterLock lock(counterPath());
  // The name may have been created or respelled by the run that held the lock before us.
  PathText path = counterPath();
  // The read may wait on a slow disk, and a break then simply ends the run; only the
  // replacement must not stop halfway.
  CounterReading reading = readBidCounter(path);
  if (reading.refused) return false;
  withBreaksHeld([&] { writeBidCounter(path, nextCounter(reading.value), reading.existed); });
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
