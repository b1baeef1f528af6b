#include "sidefiles/bid_counter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/environment.h"
#include "base/error_numbers.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

std::string bidOf(std::int16_t value) {
  return std::string(formatBid(value).view());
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

class BidCounterTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    setZoenv(nullptr);
    startRun();
  }
  void TearDown() override {
    run().files.outputWriter.closeQuietly();
    useEnvironment(nullptr);
  }

  // A new run: a fresh record and an output file to write the BID into.
  void startRun() {
    run().files.outputWriter.closeQuietly();
    renewRun();
    ASSERT_EQ(run().files.outputWriter.create(PathText("out.txt")), dos::kOk);
  }
  // What the run had put into the output so far reaches its file, so it can be seen.
  std::string closeOutput() {
    run().files.outputWriter.close();
    return "";
  }
  // `$B` as the command table writes it.
  void writeBid() { run().files.outputWriter.write(takeBid(run().tables.answers)); }
  std::string output() {
    run().files.outputWriter.close();
    return files_.contents("out.txt");
  }
  void setZoenv(const char* value) {
    entry_ = value == nullptr ? "OTHER=1" : std::string("ZOENV=") + value;
    entries_[0] = entry_.c_str();
    useEnvironment(entries_);
  }
  std::string counter(const std::string& path) {
    return files_.exists(path) ? files_.contents(path) : "(absent)";
  }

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
      {"7\n99\r\n", "0007", "8\r\n", ""},
      {"41\n", "0041", "42\r\n", ""},
      {"41\r", "0041", "42\r\n", ""},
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
    run().files.outputWriter.close();
    const std::string label = c.before.value_or("absent");
    EXPECT_EQ(fresh.contents("out.txt"), c.bid) << label;
    EXPECT_EQ(run().tables.answers.bid.view(), c.bid) << label;
    EXPECT_TRUE(run().tables.answers.bidDrawn) << label;
    EXPECT_EQ(fresh.exists("zorek.bid") ? fresh.contents("zorek.bid") : "(absent)", c.after)
        << label;
    EXPECT_EQ(fresh.standardOutput(), c.console) << label;
    EXPECT_EQ(fresh.openHandles(), 0) << label;
  }
}

TEST_F(BidCounterTest, ConsecutiveRunsGetConsecutiveBids) {
  files_.addFile("zorek.bid", "9998\r\n");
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
  files_.addFile("zorek.bid", "40000\r\n");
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
  files_.addFile("zorek.bid", "41\r\n");
  writeBid();
  // A change of the file in between must not be seen: the run has its BID.
  files_.addFile("zorek.bid", "500\r\n");
  writeBid();
  EXPECT_EQ(output(), "00410041");
  EXPECT_EQ(counter("zorek.bid"), "500\r\n");
}

TEST_F(BidCounterTest, TheCounterLivesInTheZoenvDirectory) {
  setZoenv("/env/");
  writeBid();
  EXPECT_EQ(output(), "0001");
  EXPECT_EQ(files_.standardOutput(), "/env/ZOREK.BID Not found \r\nCreating ZOREK.BID\r\n");
  EXPECT_EQ(counter("/env/zorek.bid"), "2\r\n");
  EXPECT_FALSE(files_.exists("zorek.bid"));

  startRun();
  writeBid();
  EXPECT_EQ(output(), "0002");
  EXPECT_EQ(counter("/env/zorek.bid"), "3\r\n");
}

TEST_F(BidCounterTest, TheRewriteKeepsTheDosSpelling) {
  setZoenv("/env/");
  files_.addFile("/env/ZOREK.BID", "41\r\n");
  writeBid();
  EXPECT_EQ(output(), "0041");
  EXPECT_EQ(files_.standardOutput(), "");
  EXPECT_EQ(counter("/env/ZOREK.BID"), "42\r\n");
  EXPECT_FALSE(files_.exists("/env/zorek.bid"));
}

TEST_F(BidCounterTest, AFailedCreateOfANewCounterLeavesTheBidAndNoCounter) {
  struct Case {
    const char* before;
    const char* bid;
    const char* console;
  } cases[] = {
      {nullptr, "0001",
       "/nodir/ZOREK.BID Not found \r\nCreating ZOREK.BID\r\n/nodir/ZOREK.BID Write Error\x07\r\n"},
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
    run().files.outputWriter.close();
    EXPECT_EQ(fresh.contents("out.txt"), std::string(c.bid) + c.bid);
    EXPECT_EQ(fresh.standardOutput(), c.console);
    EXPECT_FALSE(fresh.exists("/nodir/zorek.bid"));
  }
}

TEST_F(BidCounterTest, ACounterFailureEndsTheRunWithTheCounterAsItWas) {
  using Op = FakeFileSystem::Operation;
  struct Case {
    const char* name;
    bool readOnly;
    int error;  // 0: nothing armed
    Op failing;
    int skip;  // calls of `failing` that succeed first
    const char* console;
  } cases[] = {
      {"read-only counter", true, 0, Op::kOpen, 0, "Runtime error 005 at 0310:0001.\r\n"},
      // A counter that is there but cannot be opened is not taken for a missing one.
      {"open denied", false, dos::kAccessDenied, Op::kOpen, 0,
       "Runtime error 005 at 0310:0001.\r\n"},
      {"open fault", false, dos::kReadFault, Op::kOpen, 0, "Runtime error 161 at 0310:0001.\r\n"},
      {"read fault", false, dos::kReadFault, Op::kRead, 0, "Runtime error 161 at 0310:0002.\r\n"},
      {"replacement not created", false, dos::kAccessDenied, Op::kCreate, 0,
       "Runtime error 005 at 0310:0001.\r\n"},
      {"write fault", false, dos::kWriteFault, Op::kWrite, 0,
       "Runtime error 160 at 0310:0003.\r\n"},
      {"sync fault", false, dos::kWriteFault, Op::kSync, 0, "Runtime error 160 at 0310:0006.\r\n"},
      // The first close is the reader's.
      {"close fault", false, dos::kWriteFault, Op::kClose, 1,
       "Runtime error 160 at 0310:0004.\r\n"},
      {"rename fault", false, dos::kWriteFault, Op::kRename, 0,
       "Runtime error 160 at 0310:0010.\r\n"},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh;
    useFileSystem(fresh);
    fresh.addFile("zorek.bid", "41\r\n", c.readOnly);
    startRun();
    if (c.error != 0) fresh.failOperation(c.failing, c.error, c.skip);
    run().files.outputWriter.write("before ");
    Ending ending = runToEnd(
        fresh, {"out.txt", "zorek.bid", "zorek.bid.private"}, [this] { return closeOutput(); },
        [this] {
          writeBid();
          run().files.outputWriter.write(" after");
        });
    EXPECT_EQ(ending.exitCode, c.error != 0 ? c.error : dos::kAccessDenied) << c.name;
    EXPECT_EQ(ending.console, c.console) << c.name;
    EXPECT_EQ(ending.files["out.txt"], "before ") << c.name;
    EXPECT_EQ(ending.files["zorek.bid"], "41\r\n") << c.name;
    EXPECT_EQ(ending.files.count("zorek.bid.private"), 0u) << c.name << ": replacement left behind";
    run().files.outputWriter.closeQuietly();
  }
}

// In a setup directory that others may change, the new counter's name may be another file by
// the time it is renamed: that file never becomes the counter, and is not removed.
TEST_F(BidCounterTest, AReplacementSwappedBeforeItsRenameIsNotMadeTheCounter) {
  FakeFileSystem fresh;
  useFileSystem(fresh);
  fresh.addFile("zorek.bid", "41\r\n");
  fresh.addFile("precious", "keep me\r\n");
  startRun();
  // The first flush is the new counter's, once its line is written.
  fresh.beforeNext(FakeFileSystem::Operation::kSync, [&fresh] {
    fresh.swapEntry("zorek.bid.fake01", "zorek.bid.moved", "precious");
  });
  Ending ending = runToEnd(
      fresh, {"zorek.bid", "zorek.bid.fake01", "precious"}, [this] { return closeOutput(); },
      [this] { writeBid(); });
  EXPECT_EQ(ending.exitCode, dos::kAccessDenied);
  EXPECT_EQ(ending.console, "Runtime error 005 at 0310:0010.\r\n");
  EXPECT_EQ(ending.files["zorek.bid"], "41\r\n");
  EXPECT_EQ(ending.files["zorek.bid.fake01"], "keep me\r\n");
  EXPECT_EQ(ending.files["precious"], "keep me\r\n");
  run().files.outputWriter.closeQuietly();
}

TEST_F(BidCounterTest, ACounterThatIsNoRegularFileIsRefused) {
  setZoenv("/env/");
  files_.addSpecial("/env/zorek.bid");
  EXPECT_TRUE(takeBid(run().tables.answers).empty());
  EXPECT_FALSE(run().tables.answers.bidDrawn);
  EXPECT_EQ(files_.standardOutput(), "/env/ZOREK.BID is not a regular file\x07\r\n");
  EXPECT_EQ(files_.creations("/env/zorek.bid"), 0);
}

TEST_F(BidCounterTest, ALinkedCounterIsReplacedWhereItLives) {
  setZoenv("/setup/");
  files_.addLink("/setup/zorek.bid", "/shared/counter");
  files_.addFile("/shared/counter", "41\r\n");
  writeBid();
  EXPECT_EQ(output(), "0041");
  EXPECT_EQ(counter("/shared/counter"), "42\r\n");
  EXPECT_FALSE(files_.exists("/setup/zorek.bid")) << "a private counter took the place of the link";
}

}  // namespace

namespace {

// Setups that share one counter through hard links all see every new number: the counter is
// written in place, whatever the length of its old line.
TEST_F(BidCounterTest, AHardLinkedCounterIsWrittenInPlaceForEveryName) {
  struct Case {
    const char* before;
    const char* bid;
    const char* after;
  } cases[] = {
      {"41\r\n", "0041", "42\r\n"},
      {"99\r\n", "0099", "100\r\n"},
      {"9999\r\n", "9999", "0\r\n"},
      {"0041\r\n", "0041", "42\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    setZoenv("/one/");
    files_.addFile("/one/zorek.bid", c.before);
    ASSERT_EQ(fileSystem().link(PathText("/one/zorek.bid"), PathText("/two/zorek.bid")), dos::kOk);
    std::uint64_t inode = fileSystem().identify(PathText("/one/zorek.bid")).inode;
    writeBid();
    EXPECT_EQ(output(), c.bid);
    EXPECT_EQ(counter("/one/zorek.bid"), c.after);
    EXPECT_EQ(counter("/two/zorek.bid"), c.after);
    EXPECT_EQ(fileSystem().identify(PathText("/two/zorek.bid")).inode, inode);
    files_.forget("/one/zorek.bid");
    files_.forget("/two/zorek.bid");
    startRun();
  }
}

// A counter shared through hard links is read only once its own lock is held: what another
// setup's run wrote in place while this one waited is the number it goes on from.
TEST_F(BidCounterTest, AHardLinkedCounterIsReadOnlyBehindItsLock) {
  setZoenv("/one/");
  files_.addFile("/one/zorek.bid", "41\r\n");
  ASSERT_EQ(fileSystem().link(PathText("/one/zorek.bid"), PathText("/two/zorek.bid")), dos::kOk);
  files_.beforeNext(FakeFileSystem::Operation::kLock, [] {
    FileSystem::Handle other = FileSystem::kNoHandle;
    ASSERT_EQ(fileSystem().openEntryForUpdate(PathText("/two/zorek.bid"), other), dos::kOk);
    std::size_t put = 0;
    ASSERT_EQ(fileSystem().writeAt(other, 0, "57\r\n", 4, put), dos::kOk);
    ASSERT_EQ(fileSystem().close(other), dos::kOk);
  });
  writeBid();
  EXPECT_EQ(output(), "0057");
  EXPECT_EQ(counter("/one/zorek.bid"), "58\r\n");
}

// A link at the counter's name is followed only where nobody else can have put it, at every
// hop of a chain; else the counter is refused and nothing is written. Where the user's own
// links lead is the user's choice: a counter the group shares, another user's, is written.
TEST_F(BidCounterTest, ALinkIsFollowedByWhoMadeItNotWhereItLeads) {
  struct Case {
    const char* name;
    bool foreignFirst;   // the link at the counter's name
    bool foreignSecond;  // a second hop, from /shared/next to the file
    bool foreignTarget;  // the file the links lead to
    const char* console;
    const char* after;
  } cases[] = {
      {"another user's link in a shared directory", true, false, false,
       "/setup/zorek.bid is a link in a shared directory\x07\r\n", "41\r\n"},
      {"the user's link on to another user's link", false, true, false,
       "/setup/zorek.bid is a link in a shared directory\x07\r\n", "41\r\n"},
      {"the user's links to a counter the group shares", false, false, true, "", "42\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    setZoenv("/setup/");
    files_.addLink("/setup/zorek.bid", "/shared/next", c.foreignFirst);
    files_.addLink("/shared/next", "/group/zorek.bid", c.foreignSecond);
    files_.addFile("/group/zorek.bid", "41\r\n");
    if (c.foreignTarget) files_.setForeign("/group/zorek.bid");
    bool drawn = !takeBid(run().tables.answers).empty();
    EXPECT_EQ(drawn, std::string(c.after) == "42\r\n");
    EXPECT_EQ(files_.standardOutput(), c.console);
    EXPECT_EQ(counter("/group/zorek.bid"), c.after);
    startRun();
  }
}

}  // namespace
