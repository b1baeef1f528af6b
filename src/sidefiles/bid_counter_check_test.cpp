/*
 * Runs the counter check against a fake file system and compares the exact list of findings. The
 * fixture points ZOENV at setup/, each test places a counter there, and check() returns the
 * recorded lines. An empty list means that a run would find nothing to complain of.
 */
#include "sidefiles/bid_counter_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/environment.h"
#include "support/fixtures.h"
#include "support/recorded_findings.h"

namespace {

using Lines = std::vector<std::string>;

// The counter in ZOENV=setup/; the check must leave every file as it found it.
class BidCounterCheckTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    files_.addDirectory("setup");
    useEnvironment(kEnvironment);
  }
  // Takes the ZOENV setting back, so that it does not reach later tests.
  void TearDown() override { useEnvironment(nullptr); }

  Lines check() {
    RecordedFindings findings;
    checkBidCounter(findings);
    // Findings are the check's one way to report, so shown() must stay empty even when something
    // is wrong.
    EXPECT_EQ(shown(), "");
    return findings.lines;
  }

  static constexpr const char* kEnvironment[] = {"ZOENV=setup/", nullptr};
};

TEST_F(BidCounterCheckTest, AReadableWritableNumberIsFine) {
  files_.addFile("setup/zorek.bid", "41\r\n");
  EXPECT_EQ(check(), Lines{});
  // A draw would have left 42 here.
  EXPECT_EQ(files_.contents("setup/zorek.bid"), "41\r\n");
}

TEST_F(BidCounterCheckTest, AMissingCounterIsMadeByTheFirstRun) {
  EXPECT_EQ(check(), Lines{});
  // The missing file must still be missing: a draw would have created it holding 2.
  EXPECT_FALSE(files_.exists("setup/zorek.bid"));
}

TEST_F(BidCounterCheckTest, WhatARunWouldStumbleOver) {
  // The text 4l ends in a letter, so parseCounter takes the 4, meets the l and gives -1. An empty
  // file gives -1 as well, having no digit to read.
  const struct {
    const char* name;
    void (*make)(FakeFileSystem& files);
    const char* finding;
  } cases[] = {
      {"read-only", [](FakeFileSystem& f) { f.addFile("setup/zorek.bid", "41\r\n", true); },
       "setup/zorek.bid: cannot be written: Permission denied"},
      {"no plain number", [](FakeFileSystem& f) { f.addFile("setup/zorek.bid", "4l\r\n"); },
       "setup/zorek.bid:1: warning: holds no plain number: the next BID is 00-1, and the "
       "counter starts again at 0"},
      {"empty", [](FakeFileSystem& f) { f.addFile("setup/zorek.bid", ""); },
       "setup/zorek.bid:1: warning: holds no plain number: the next BID is 00-1, and the "
       "counter starts again at 0"},
      {"a directory", [](FakeFileSystem& f) { f.addDirectory("setup/zorek.bid"); },
       "setup/zorek.bid: is a directory"},
      {"a link to nothing", [](FakeFileSystem& f) { f.addLink("setup/zorek.bid", "/shared/bid"); },
       "setup/zorek.bid: a link to /shared/bid, which is not there"},
      {"another user's link in a shared directory",
       [](FakeFileSystem& f) {
         // The target is a good counter, so the finding can come only from the link, marked as
         // another user's by the last argument below.
         f.addFile("/home/a/precious", "7\r\n");
         f.addLink("setup/zorek.bid", "/home/a/precious", true);
       },
       "setup/zorek.bid: a link in a shared directory, which the run does not follow"},
  };
  for (const auto& c : cases) {
    // Every case puts something else at the same name, so each starts from an empty file system
    // with setup/ made again.
    files_ = FakeFileSystem();
    files_.addDirectory("setup");
    c.make(files_);
    // The whole list is compared: a second finding for the same counter would fail the case too.
    EXPECT_EQ(check(), Lines{c.finding}) << c.name;
  }
}

// The user's own link to a counter that a group shares (another user's file this user may
// write) is written by a run, as a linked counter always was: nothing to tell.
TEST_F(BidCounterCheckTest, TheUsersOwnLinkToASharedCounterIsFine) {
  files_.addFile("/shared/bid", "7\r\n");
  // Only the target is foreign; the link below stays the user's own, which is what decides whether
  // it is followed.
  files_.setForeign("/shared/bid");
  files_.addLink("setup/zorek.bid", "/shared/bid");
  EXPECT_EQ(check(), Lines{});
}

}  // namespace
