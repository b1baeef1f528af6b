#include "run/staging.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_file.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "run/body_locks.h"
#include "run/file_arguments.h"
#include "run/kept_copy.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"

namespace {

constexpr const char* kBody = "line one\r\nline two\r\n";

// A run on the in-memory disk with the command line "zorek IN.TXT OUT.TXT" and no ZOTMP, so
// the temp copy is Zorek.Tmp in the current directory.
class StagingTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    setArguments({"IN.TXT", "OUT.TXT"});
    files_.addFile("IN.TXT", kBody);
  }

  void setArguments(std::initializer_list<const char*> words) {
    arguments_.assign(1, "zorek");
    arguments_.insert(arguments_.end(), words.begin(), words.end());
    run().commandLine = CommandLine(static_cast<int>(arguments_.size()), arguments_.data());
  }

  // Names beside the temp path that a run leaves behind: kept copies, notes, links.
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    FileStatus listed = fileSystem().listDirectoryOf(
        PathText("Zorek.Tmp"),
        [](std::string_view name, void* into) {
          if (name.starts_with("Zorek.Tmp.")) {
            static_cast<std::vector<std::string>*>(into)->emplace_back(name);
          }
        },
        &names);
    EXPECT_EQ(listed, dos::kOk);
    return names;
  }

  // The input named from the command line and opened, as the run sequence does.
  bool nameAndOpen() {
    nameInputAndOutput(run().commandLine, run().names);
    return openInput(run().commandLine, run().names, run().files);
  }

  // What the staged reader gives for `$I` (the bodies here fit its buffer).
  std::string stagedText() { return std::string(run().files.stagedReader.skipReadable().held); }

 private:
  std::vector<const char*> arguments_;
};

TEST_F(StagingTest, TheBodyIsCopiedToTheTempPathAndReadBackFromIt) {
  ASSERT_TRUE(nameAndOpen());
  ASSERT_TRUE(lockBody(run().names, run().files));
  ASSERT_TRUE(stageInput(run().names, run().files));
  EXPECT_EQ(files_.contents("Zorek.Tmp"), kBody);
  EXPECT_EQ(stagedText(), kBody);
  EXPECT_EQ(files_.contents("IN.TXT"), kBody);
  EXPECT_EQ(shown(), "");
  // The run keeps a copy under a name of its own (the temp path is a second name of it); with
  // a separate output the input always holds the body, so no note claims the copy.
  const std::string kept(run().names.keptName.view());
  EXPECT_EQ(leftovers(), std::vector<std::string>{kept});
  EXPECT_EQ(fileSystem().identify(PathText(kept)).inode,
            fileSystem().identify(PathText("Zorek.Tmp")).inode);
  // The input and the copy stay open, so their locks keep other runs off them to the end.
  EXPECT_EQ(fileSystem().tryLock(files_.lockAsAnotherRun("IN.TXT")), dos::kLockViolation);
  EXPECT_EQ(fileSystem().tryLock(files_.lockAsAnotherRun(kept)), dos::kLockViolation);
}

// In a directory that others may change, the kept copy's name may be another file a moment
// after it was made (another user renames the copy away and puts a name of one of the user's
// own files in its place): the run reads the body for $I and names it at the temp path
// through the handle it made the copy with, whether the file system makes links or not, and
// its end removes no name that is no longer its own.
TEST_F(StagingTest, TheCopyIsHeldByItsHandleWhateverItsNameBecomes) {
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "links" : "no links");
    renewRun();
    setArguments({"IN.TXT"});
    files_.addFile("IN.TXT", kBody);
    files_.addFile("/home/a/precious", "PRECIOUS SECRET\r\n");
    std::string kept;
    files_.beforeNext(FakeFileSystem::Operation::kClone, [&] {
      kept = std::string(run().names.keptName.view());
      files_.swapEntry(kept, kept + ".moved", "/home/a/precious");
    });
    if (!links) files_.failOperation(FakeFileSystem::Operation::kLink, dos::kAccessDenied);
    ASSERT_TRUE(nameAndOpen());
    ASSERT_TRUE(lockBody(run().names, run().files));
    ASSERT_TRUE(stageInput(run().names, run().files));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(stagedText(), kBody);
    EXPECT_EQ(files_.contents("Zorek.Tmp"), kBody);
    releaseKeptCopy(run().names, run().files);
    EXPECT_EQ(files_.contents("/home/a/precious"), "PRECIOUS SECRET\r\n");
    EXPECT_EQ(files_.contents(kept), "PRECIOUS SECRET\r\n");
    EXPECT_EQ(files_.contents("Zorek.Tmp"), kBody);
    run().files.inputFile.abandon();
    for (const std::string& name : leftovers()) files_.forget(name);
    files_.forget("Zorek.Tmp");
  }
}

// Another user's temp path (their last body, in a temp directory shared with them) is theirs:
// left as it is, and the run goes on with its own copy, saying that this body's copy is not
// kept there. A read-only temp path of the user's own still stops the run.
TEST_F(StagingTest, AnotherUsersTempPathIsLeftAloneAndTheRunGoesOn) {
  files_.addFile("Zorek.Tmp", "their last body\r\n");
  files_.setForeign("Zorek.Tmp");
  ASSERT_TRUE(nameAndOpen());
  ASSERT_TRUE(lockBody(run().names, run().files));
  ASSERT_TRUE(stageInput(run().names, run().files));
  EXPECT_EQ(stagedText(), kBody);
  EXPECT_EQ(files_.contents("Zorek.Tmp"), "their last body\r\n");
  EXPECT_EQ(files_.standardError(),
            "zorek: Zorek.Tmp: another user's, left alone: this body's copy is not kept there "
            "after the run\n");
  EXPECT_EQ(shown(), "");
}

TEST_F(StagingTest, InPlaceTheNoteSaysWhoseBodyTheCopyHolds) {
  setArguments({"IN.TXT"});
  ASSERT_TRUE(nameAndOpen());
  ASSERT_TRUE(stageInput(run().names, run().files));
  const std::string kept(run().names.keptName.view());
  EXPECT_EQ(leftovers(), (std::vector<std::string>{kept, kept + ".for"}));
  // The output's full name, then the size of the copy that a later run checks.
  EXPECT_EQ(files_.contents(kept + ".for"),
            "/work/IN.TXT\n" + std::to_string(std::string_view(kBody).size()) + "\n");
  EXPECT_EQ(files_.contents(kept), kBody);
}

TEST_F(StagingTest, InPlaceNeedsAPlainFile) {
  files_.makeSpecial("IN.TXT");
  setArguments({"IN.TXT"});
  EXPECT_FALSE(nameAndOpen());
  EXPECT_EQ(shown(), "IN.TXT is not a plain file; name an output file for it\x07\r\n");
  // With an output named, a pipe or device is read to its end.
  files_.standardOutput().clear();
  setArguments({"IN.TXT", "OUT.TXT"});
  EXPECT_TRUE(nameAndOpen());
  EXPECT_EQ(shown(), "");
}

// Whatever step fails, the message is shown, no half-made copy is left and the body is as it
// was; a temp file from an earlier run is not replaced by a partial one.
TEST_F(StagingTest, AFailedStepLeavesNoLitterAndTheBodyWhole) {
  using Op = FakeFileSystem::Operation;
  struct Case {
    const char* name;
    Op failing;
    const char* message;
  } cases[] = {
      {"the kept copy cannot be made", Op::kCreate, "Temp. file Write error\x07\r\n"},
      {"the copy cannot be opened again", Op::kOpen, "Temp. file open error\x07\r\n"},
      {"the copy cannot be put in place", Op::kRename, "Temp. file Write error\x07\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOnFakes(files_, keys_, run());
    setArguments({"IN.TXT"});
    files_.addFile("Zorek.Tmp", "an earlier run's copy\r\n");
    ASSERT_TRUE(nameAndOpen());
    files_.failOperation(c.failing, dos::kAccessDenied);
    EXPECT_FALSE(stageInput(run().names, run().files));
    EXPECT_EQ(shown(), c.message);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(files_.contents("Zorek.Tmp"), "an earlier run's copy\r\n");
    EXPECT_EQ(files_.contents("IN.TXT"), kBody);
  }
}

// Whichever way the copy is made, a disk that takes no more stops it before it is put in place,
// and standard error gives the system's reason: no room, a quota, the file-size limit.
TEST_F(StagingTest, AFullDiskStopsTheCopyBeforeItIsPutInPlace) {
  using Operation = FakeFileSystem::Operation;
  constexpr int kCannot = FileSystem::kKernelCannot;
  const FileStatus quota{dos::kDiskFull, EDQUOT};
  struct Case {
    const char* name;
    FileStatus clone;      // ok: the clone shares the blocks, taking no room
    FileStatus copyRange;  // ok: the kernel copies
    bool links;            // false: the temp path gets a copy of its own
    int reason;
    const char* stderrLine;
  } cases[] = {
      {"the clone over quota", quota, dos::kOk, true, ENOSPC,
       "zorek: Zorek.Tmp: Disk quota exceeded\n"},
      {"the kernel's copy over quota", kCannot, dos::kOk, true, EDQUOT,
       "zorek: Zorek.Tmp: Disk quota exceeded\n"},
      {"blocks over quota", kCannot, kCannot, true, EDQUOT,
       "zorek: Zorek.Tmp: Disk quota exceeded\n"},
      {"blocks past the file-size limit", kCannot, kCannot, true, EFBIG,
       "zorek: Zorek.Tmp: File too large\n"},
      {"blocks on a full disk", kCannot, kCannot, true, ENOSPC,
       "zorek: Zorek.Tmp: No space left on device\n"},
      {"the temp path's own copy over quota", dos::kOk, dos::kOk, false, EDQUOT,
       "zorek: Zorek.Tmp: Disk quota exceeded\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOnFakes(files_, keys_, run());
    setArguments({"IN.TXT", "OUT.TXT"});
    files_.addFile("IN.TXT", kBody);
    if (!c.clone.ok()) files_.failOperation(Operation::kClone, c.clone);
    if (!c.copyRange.ok()) files_.failOperation(Operation::kCopyRange, c.copyRange);
    if (!c.links) files_.failOperation(Operation::kLink, dos::kAccessDenied);
    files_.setDiskRoom(5, c.reason);
    ASSERT_TRUE(nameAndOpen());
    EXPECT_FALSE(stageInput(run().names, run().files));
    EXPECT_EQ(shown(), "Temp. file Write error\x07\r\n");
    EXPECT_EQ(files_.standardError(), c.stderrLine);
    EXPECT_FALSE(files_.exists("Zorek.Tmp"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(files_.contents("IN.TXT"), kBody);
    files_.standardError().clear();
    files_.setDiskRoom(static_cast<std::size_t>(-1));
  }
}

// A copy that must reach the disk before the body is cut (an in-place run) is sent there while
// it is made; a run to a second file leaves that to the system.
TEST_F(StagingTest, TheCopyOfAnInPlaceRunIsSentToTheDiskAsItIsMade) {
  using Writebacks = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  const std::string body(kWritebackStep + 5, 'x');
  struct Case {
    const char* name;
    std::initializer_list<const char*> words;
    Writebacks writebacks;
  } cases[] = {
      {"in place", {"IN.TXT"}, {{0, kWritebackStep}}},
      {"to a second file", {"IN.TXT", "OUT.TXT"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOnFakes(files_, keys_, run());
    setArguments(c.words);
    files_.addFile("IN.TXT", body);
    files_.failOperation(FakeFileSystem::Operation::kClone, FileSystem::kKernelCannot);
    ASSERT_TRUE(nameAndOpen());
    ASSERT_TRUE(stageInput(run().names, run().files));
    EXPECT_TRUE(files_.contents("Zorek.Tmp") == body);
    EXPECT_EQ(files_.file("Zorek.Tmp").writebacks, c.writebacks);
  }
}

// In place the copy's note must reach the disk before the input is cut; a disk with no room
// for it stops staging with the system's reason, and nothing is left of the copy.
TEST_F(StagingTest, AFullDiskAtTheNoteStopsStagingWithItsReason) {
  setArguments({"IN.TXT"});
  files_.setDiskRoom(0);  // the clone takes no room, the note's line does
  ASSERT_TRUE(nameAndOpen());
  EXPECT_FALSE(stageInput(run().names, run().files));
  EXPECT_EQ(shown(), "Temp. file Write error\x07\r\n");
  EXPECT_EQ(files_.standardError(), "zorek: Zorek.Tmp: No space left on device\n");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_EQ(files_.contents("IN.TXT"), kBody);
}

TEST_F(StagingTest, AMissingInputIsNotFound) {
  setArguments({"MISSING.TXT"});
  EXPECT_FALSE(nameAndOpen());
  EXPECT_EQ(shown(), "MISSING.TXT is not found\x07\r\n");
}

}  // namespace

namespace {

// Something already at the name the temp path's second name is made under (another user's, in
// a shared directory) is left as it is: staging stops, and only this run's own files go.
TEST_F(StagingTest, WhatStandsAtTheSecondNameIsLeftAlone) {
  files_.addFile("Zorek.Tmp.fake01.t", "theirs");
  ASSERT_TRUE(nameAndOpen());
  ASSERT_TRUE(lockBody(run().names, run().files));
  EXPECT_FALSE(stageInput(run().names, run().files));
  EXPECT_EQ(shown(), "Temp. file Write error\x07\r\n");
  EXPECT_EQ(files_.contents("Zorek.Tmp.fake01.t"), "theirs");
  EXPECT_EQ(leftovers(), std::vector<std::string>{"Zorek.Tmp.fake01.t"});
  EXPECT_EQ(files_.contents("IN.TXT"), kBody);
}

}  // namespace
