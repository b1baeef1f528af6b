#include "sidefiles/bid_counter.h"

#include "base/break_flag.h"
#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/number_text.h"
#include "base/run_end.h"
#include "base/text_file.h"
#include "console/console.h"

namespace {

BufferedTextReader<512>& counterReader() {
  static BufferedTextReader<512> reader(module::kBidCounter);
  return reader;
}

// Wraps like the 16-bit arithmetic of the counter, without signed overflow.
std::int16_t wrap16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

PathText counterPath() {
  PathText path = sideFilePath("ZOENV", "zorek.bid");
  fileSystem().findIgnoringCase(path);
  return path;
}

std::int16_t readBidCounter(const PathText& path) {
  TextReader& reader = counterReader();
  int error = reader.open(path);
  if (error != dos::kOk) {
    noteFileFailure(path.view(), error);
    console().writeLine(sideFileDirectory("ZOENV").view(), "ZOREK.BID Not found ");
    return 1;
  }
  BoundedString<255> line;
  reader.readLine(line);
  reader.close();
  return parseCounter(line.view());
}

void writeBidCounter(const PathText& path, std::int16_t value) {
  TextReader& reader = counterReader();
  if (reader.open(path) == dos::kOk) {
    reader.close();
    int error = fileSystem().remove(path);
    if (error != dos::kOk)
      fatalFileError(path.view(), error, Place{module::kBidCounter, site::kDelete});
  } else {
    console().writeLine("Creating ZOREK.BID");
  }
  static BufferedTextWriter<64> writer(module::kBidCounter);
  int error = writer.create(path);
  if (error != dos::kOk) {
    noteFileFailure(path.view(), error);
    console().writeLine(sideFileDirectory("ZOENV").view(), "ZOREK.BID Write Error\x07");
    return;
  }
  writer.writeNumber(value);
  writer.writeLineEnd();
  writer.close();
}

// Two runs drawing at once must not get the same BID: the counter's directory is locked
// across read, advance and write. Without a directory there is no counter to share; any other
// failure to lock would let two runs draw the same BID, so it ends the run.
class CounterLock {
 public:
  explicit CounterLock(const PathText& path) {
    int error = fileSystem().lockDirectoryOf(path, handle_);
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

void drawBid(Answers& answers) {
  PathText path = counterPath();
  CounterLock lock(path);
  withBreaksHeld([&] {
    // The name may have been created or respelled by the run that held the lock before us.
    path = counterPath();
    std::int16_t value = readBidCounter(path);
    answers.bid = formatBid(value);
    answers.bidDrawn = true;
    writeBidCounter(path, nextCounter(value));
  });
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
  if (!answers.bidDrawn) drawBid(answers);
  return answers.bid.view();
}
