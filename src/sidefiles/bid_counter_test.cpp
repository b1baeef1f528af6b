#include "sidefiles/bid_counter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/fake_file_system.h"
#include "base/run_end.h"
#include "run/run_state.h"

namespace {

// A step that ends the process runs in a forked child; at its exit the child sends back the
// console bytes and the watched files, so they can be compared byte for byte.
struct Ending {
  int exitCode = -1;  // -1: the body returned without ending the run
  std::string console;
  std::map<std::string, std::string> files;  // the watched files that still exist
};

FakeFileSystem* endingFiles = nullptr;
std::vector<std::string> endingPaths;
int endingChannel = -1;
char endingMark = 'X';

void sendText(std::string& message, const std::string& text) {
  message += std::to_string(text.size());
  message += ':';
  message += text;
}

void sendEnding() {
  // What the run had put into the output so far reaches its file, so it can be seen.
  runState().outputWriter.close();
  std::string message(1, endingMark);
  sendText(message, endingFiles->standardOutput());
  for (const std::string& path : endingPaths) {
    sendText(message, endingFiles->exists(path) ? "+" + endingFiles->contents(path) : "-");
  }
  std::size_t sent = 0;
  while (sent < message.size()) {
    ssize_t put = ::write(endingChannel, message.data() + sent, message.size() - sent);
    if (put <= 0) break;
    sent += static_cast<std::size_t>(put);
  }
}

std::string takeText(std::string& message) {
  std::size_t colon = message.find(':');
  std::size_t size = std::stoul(message.substr(0, colon));
  std::string text = message.substr(colon + 1, size);
  message.erase(0, colon + 1 + size);
  return text;
}

Ending runToEnd(FakeFileSystem& files, std::vector<std::string> paths,
                const std::function<void()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) std::abort();
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    endingFiles = &files;
    endingPaths = paths;
    endingChannel = channel[1];
    setEndHooks(EndHooks{});
    std::atexit(sendEnding);
    body();
    endingMark = 'R';
    sendEnding();
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string message;
  char block[4096];
  for (ssize_t got; (got = ::read(channel[0], block, sizeof block)) > 0;) {
    message.append(block, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Ending ending;
  if (!WIFEXITED(status) || message.empty()) {
    ADD_FAILURE() << "the child did not end normally, status " << status;
    return ending;
  }
  if (message[0] == 'X') ending.exitCode = WEXITSTATUS(status);
  message.erase(0, 1);
  ending.console = takeText(message);
  for (const std::string& path : paths) {
    std::string entry = takeText(message);
    if (entry[0] == '+') ending.files[path] = entry.substr(1);
  }
  return ending;
}

std::string bidOf(std::int16_t value) {
  char text[5] = "????";
  std::size_t length = 99;
  formatBid(value, text, length);
  EXPECT_EQ(text[length], '\0');
  return std::string(text, length);
}

TEST(ParseCounter, DigitsGiveTheirValueWrappedToSixteenBits) {
  struct Case {
    std::string text;
    std::int16_t value;
  } cases[] = {
      {"1", 1},         {"41", 41},       {"0", 0},          {"0041", 41},      {"9999", 9999},
      {"12345", 12345}, {"32767", 32767}, {"32768", -32768}, {"40000", -25536}, {"65534", -2},
      {"65536", 0},     {"65537", 1},     {"99999", -31073},
  };
  for (const Case& c : cases) EXPECT_EQ(parseCounter(c.text), c.value) << c.text;
}

TEST(ParseCounter, AnythingButDigitsIsMinusOne) {
  const char* cases[] = {"",   "12 ", " 12", "-5",   "+5",      "1a",
                         "a1", "4\t", "1.0", "\xFF", "\xD9\xA3"};
  for (const char* text : cases) EXPECT_EQ(parseCounter(text), -1) << text;
  EXPECT_EQ(parseCounter(std::string("7\0", 2)), -1);
  EXPECT_EQ(parseCounter(std::string(1, '\0')), -1);
}

TEST(ParseCounter, StopsWhenTheRunningValueReachesMinusOne) {
  EXPECT_EQ(parseCounter("65535"), -1);
  // Digits after that point are not taken any more.
  EXPECT_EQ(parseCounter("655350"), -1);
  EXPECT_EQ(parseCounter("65535x"), -1);
  EXPECT_EQ(parseCounter("131071"), -1);
}

TEST(ParseCounter, AThousandDigitsWrapWithoutFault) {
  // Each digit wraps the running value in 16 bits; no step may overflow a signed type.
  std::string digits(1000, '7');
  std::uint16_t expected = 0;
  for (char c : digits) {
    expected = static_cast<std::uint16_t>(expected * 10u + static_cast<unsigned>(c - '0'));
    if (expected == 0xFFFF) break;
  }
  EXPECT_EQ(parseCounter(digits), static_cast<std::int16_t>(expected));
}

TEST(NextCounter, AddsOneInSixteenBitsThenKeepsFourDigitsWithTheSign) {
  struct Case {
    std::int16_t value;
    std::int16_t next;
  } cases[] = {
      {1, 2},          {41, 42},       {0, 1},          {9998, 9999}, {9999, 0},
      {12345, 2346},   {19999, 0},     {32767, -2768},  {-1, 0},      {-2, -1},
      {-25536, -5535}, {-5535, -5534}, {-32768, -2767}, {-10001, 0},  {-10002, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(nextCounter(c.value), c.next) << c.value;
}

TEST(FormatBid, FourCharactersPaddedWithZerosInFront) {
  struct Case {
    std::int16_t value;
    const char* bid;
  } cases[] = {
      {1, "0001"},     {41, "0041"},     {0, "0000"},      {123, "0123"}, {9999, "9999"},
      {12345, "1234"}, {32767, "3276"},  {-1, "00-1"},     {-12, "0-12"}, {-123, "-123"},
      {-5535, "-553"}, {-25536, "-255"}, {-32768, "-327"},
  };
  for (const Case& c : cases) EXPECT_EQ(bidOf(c.value), c.bid) << c.value;
}

class BidCounterTest : public testing::Test {
 protected:
  void SetUp() override {
    useFileSystem(files);
    setZoenv(nullptr);
    startRun();
  }
  void TearDown() override {
    runState().outputWriter.abandon();
    useEnvironment(nullptr);
  }

  // A new run: a fresh record and an output file to write the BID into.
  void startRun() {
    runState().outputWriter.abandon();
    resetRunState();
    ASSERT_EQ(runState().outputWriter.create(PathText("out.txt")), dos::kOk);
  }
  std::string output() {
    runState().outputWriter.close();
    return files.contents("out.txt");
  }
  void setZoenv(const char* value) {
    entry_ = value == nullptr ? "OTHER=1" : std::string("ZOENV=") + value;
    entries_[0] = entry_.c_str();
    useEnvironment(entries_);
  }
  std::string counter(const std::string& path) {
    return files.exists(path) ? files.contents(path) : "(absent)";
  }

  FakeFileSystem files;

 private:
  std::string entry_;
  const char* entries_[2] = {nullptr, nullptr};
};

TEST_F(BidCounterTest, WorkedValues) {
  const std::string ctrlZ(1, '\x1A');
  struct Case {
    std::optional<std::string> before;  // no value: no counter file
    const char* bid;
    const char* after;
    const char* console;
  } cases[] = {
      {std::nullopt, "0001", "2\r\n", "ZOREK.BID Not found \r\nCreating ZOREK.BID\r\n"},
      {"1\r\n", "0001", "2\r\n", ""},
      {"41\r\n", "0041", "42\r\n", ""},
      {"0\r\n", "0000", "1\r\n", ""},
      {"9999\r\n", "9999", "0\r\n", ""},
      {"12345\r\n", "1234", "2346\r\n", ""},
      {"32767\r\n", "3276", "-2768\r\n", ""},
      {"40000\r\n", "-255", "-5535\r\n", ""},
      {"-5535\r\n", "00-1", "0\r\n", ""},
      {"12 \r\n", "00-1", "0\r\n", ""},
      {"abc\r\n", "00-1", "0\r\n", ""},
      // Only the first line counts, and the later ones vanish with the rewrite.
      {"7\r\n99\r\n", "0007", "8\r\n", ""},
      {"7\n99\r\n", "00-1", "0\r\n", ""},
      {"41", "0041", "42\r\n", ""},
      // An empty first line is not a number.
      {"", "00-1", "0\r\n", ""},
      {"\r\n5\r\n", "00-1", "0\r\n", ""},
      {ctrlZ + "5\r\n", "00-1", "0\r\n", ""},
      {"5" + ctrlZ + "5\r\n", "0005", "6\r\n", ""},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh;
    useFileSystem(fresh);
    if (c.before) fresh.addFile("zorek.bid", *c.before);
    startRun();
    writeBid();
    runState().outputWriter.close();
    const std::string label = c.before.value_or("absent");
    EXPECT_EQ(fresh.contents("out.txt"), c.bid) << label;
    EXPECT_EQ(runState().bidText.view(), c.bid) << label;
    EXPECT_TRUE(runState().bidDone) << label;
    EXPECT_EQ(fresh.exists("zorek.bid") ? fresh.contents("zorek.bid") : "(absent)", c.after)
        << label;
    EXPECT_EQ(fresh.standardOutput(), c.console) << label;
    EXPECT_EQ(fresh.openHandles(), 0) << label;
  }
}

TEST_F(BidCounterTest, ConsecutiveRunsGetConsecutiveBids) {
  files.addFile("zorek.bid", "9998\r\n");
  std::string bids;
  for (int run = 0; run < 3; ++run) {
    startRun();
    writeBid();
    bids += output() + " ";
  }
  EXPECT_EQ(bids, "9998 9999 0000 ");
  EXPECT_EQ(counter("zorek.bid"), "1\r\n");
}

TEST_F(BidCounterTest, ACounterBeyondSixteenBitsGoesNegativeThenRestarts) {
  files.addFile("zorek.bid", "40000\r\n");
  std::string bids;
  for (int run = 0; run < 3; ++run) {
    startRun();
    writeBid();
    bids += output() + " ";
  }
  EXPECT_EQ(bids, "-255 00-1 0000 ");
  EXPECT_EQ(counter("zorek.bid"), "1\r\n");
}

TEST_F(BidCounterTest, TwoBidsInOneRunDrawOnce) {
  files.addFile("zorek.bid", "41\r\n");
  writeBid();
  // A change of the file in between must not be seen: the run has its BID.
  files.addFile("zorek.bid", "500\r\n");
  writeBid();
  EXPECT_EQ(output(), "00410041");
  EXPECT_EQ(counter("zorek.bid"), "500\r\n");
}

TEST_F(BidCounterTest, TheCounterLivesInTheZoenvDirectory) {
  setZoenv("/env/");
  writeBid();
  EXPECT_EQ(output(), "0001");
  EXPECT_EQ(files.standardOutput(), "/env/ZOREK.BID Not found \r\nCreating ZOREK.BID\r\n");
  EXPECT_EQ(counter("/env/zorek.bid"), "2\r\n");
  EXPECT_FALSE(files.exists("zorek.bid"));

  startRun();
  writeBid();
  EXPECT_EQ(output(), "0002");
  EXPECT_EQ(counter("/env/zorek.bid"), "3\r\n");
}

TEST_F(BidCounterTest, TheRewriteKeepsTheDosSpelling) {
  setZoenv("/env/");
  files.addFile("/env/ZOREK.BID", "41\r\n");
  writeBid();
  EXPECT_EQ(output(), "0041");
  EXPECT_EQ(files.standardOutput(), "");
  EXPECT_EQ(counter("/env/ZOREK.BID"), "42\r\n");
  EXPECT_FALSE(files.exists("/env/zorek.bid"));
}

TEST_F(BidCounterTest, AFailedCreateLeavesTheBidAndNoCounter) {
  struct Case {
    const char* before;
    const char* bid;
    const char* console;
  } cases[] = {
      {nullptr, "0001",
       "/nodir/ZOREK.BID Not found \r\nCreating ZOREK.BID\r\n/nodir/ZOREK.BID Write Error\x07\r\n"},
      // The old file is deleted before the create, so none is left.
      {"41\r\n", "0041", "/nodir/ZOREK.BID Write Error\x07\r\n"},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh;
    useFileSystem(fresh);
    setZoenv("/nodir/");
    if (c.before != nullptr) fresh.addFile("/nodir/zorek.bid", c.before);
    startRun();
    fresh.failOperation(FakeFileSystem::Operation::kCreate, dos::kPathNotFound);
    writeBid();
    writeBid();
    runState().outputWriter.close();
    EXPECT_EQ(fresh.contents("out.txt"), std::string(c.bid) + c.bid);
    EXPECT_EQ(fresh.standardOutput(), c.console);
    EXPECT_FALSE(fresh.exists("/nodir/zorek.bid"));
  }
}

TEST_F(BidCounterTest, ACounterFileFailureEndsTheRunBeforeTheBidIsWritten) {
  using Op = FakeFileSystem::Operation;
  struct Case {
    const char* name;
    bool readOnly;
    int error;  // 0: nothing armed
    Op failing;
    const char* console;
    const char* counterAfter;
  } cases[] = {
      // The delete of a read-only counter fails; the file stays as it was.
      {"read-only counter", true, 0, Op::kRemove, "Runtime error 005 at 0310:0005.\r\n", "41\r\n"},
      {"read fault", false, dos::kReadFault, Op::kRead, "Runtime error 161 at 0310:0002.\r\n",
       "41\r\n"},
      {"write fault", false, dos::kWriteFault, Op::kWrite, "Runtime error 160 at 0310:0003.\r\n",
       ""},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh;
    useFileSystem(fresh);
    fresh.addFile("zorek.bid", "41\r\n", c.readOnly);
    startRun();
    if (c.error != 0) fresh.failOperation(c.failing, c.error);
    runState().outputWriter.write("before ");
    Ending ending = runToEnd(fresh, {"out.txt", "zorek.bid"}, [] {
      writeBid();
      runState().outputWriter.write(" after");
    });
    EXPECT_EQ(ending.exitCode, c.error != 0 ? c.error : dos::kAccessDenied) << c.name;
    EXPECT_EQ(ending.console, c.console) << c.name;
    EXPECT_EQ(ending.files["out.txt"], "before ") << c.name;
    EXPECT_EQ(ending.files["zorek.bid"], c.counterAfter) << c.name;
    runState().outputWriter.abandon();
  }
}

}  // namespace
