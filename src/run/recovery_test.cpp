#include "run/recovery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/checksum.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "run/body_locks.h"
#include "run/file_arguments.h"
#include "run/kept_copy.h"
#include "run/staging.h"
#include "support/fixtures.h"

namespace {

constexpr const char* kBody = "the body\r\n";
constexpr const char* kCopy = "Zorek.Tmp.Ab12Cd";
constexpr const char* kNote = "Zorek.Tmp.Ab12Cd.for";

const std::string kNamed =
    "A run that did not finish left the body of /work/OTHER.TXT in Zorek.Tmp.Ab12Cd\r\n"
    "  /work/OTHER.TXT is empty now\r\n"
    "  to put it back: cp 'Zorek.Tmp.Ab12Cd' '/work/OTHER.TXT' && rm 'Zorek.Tmp.Ab12Cd' "
    "'Zorek.Tmp.Ab12Cd.for'\r\n"
    "  to clear it:    rm 'Zorek.Tmp.Ab12Cd' 'Zorek.Tmp.Ab12Cd.for'\r\n";

// A run on "zorek /work/IN.TXT" that finds what earlier runs left beside the temp path.
class RecoveryTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    run().commandLine = CommandLine(2, arguments_);
    files_.addFile("/work/IN.TXT", "");  // cut by the run that died
    files_.addFile("/work/OTHER.TXT", "");
    nameInputAndOutput(run().commandLine, run().names);
    ASSERT_TRUE(openInput(run().commandLine, run().names, run().files));
  }

 private:
  const char* arguments_[3] = {"zorek", "/work/IN.TXT", nullptr};
};

TEST_F(RecoveryTest, ACopyWithAWholeNoteIsNamedAndKept) {
  files_.addFile(kCopy, kBody);
  files_.addFile(kNote, "/work/OTHER.TXT\n");
  EXPECT_TRUE(reportAndClearLeftCopies(run().names, run().files));
  EXPECT_EQ(shown(), kNamed);
  EXPECT_TRUE(files_.exists(kCopy));
  EXPECT_TRUE(files_.exists(kNote));
}

TEST_F(RecoveryTest, ACopyOfThisRunsOwnBodyHoldsTheRunBack) {
  files_.addFile(kCopy, kBody);
  files_.addFile(kNote, "/work/IN.TXT\n");
  EXPECT_FALSE(reportAndClearLeftCopies(run().names, run().files));
  EXPECT_TRUE(shown().ends_with(
      "/work/IN.TXT is left as it is until that copy is put back or cleared\x07\r\n"));
  EXPECT_EQ(files_.contents(kCopy), kBody);
}

// A temp directory that is missing holds no copy; one that is there but cannot be read may
// hold this body's, so the run stops before anything changes, and says why.
TEST_F(RecoveryTest, ATempDirectoryThatCannotBeListedHoldsTheRunBack) {
  struct Case {
    const char* name;
    FileStatus listed;
    bool goesOn;
    const char* stderrText;
    const char* shownText;
  } cases[] = {
      {"missing", {dos::kPathNotFound, ENOENT}, true, "", ""},
      {"not readable",
       {dos::kAccessDenied, EACCES},
       false,
       "zorek: .: Permission denied\n"
       "zorek: /work/IN.TXT: left as it is: a copy left there by a run that did not finish "
       "cannot be looked for\n",
       "Temp. file open error\x07\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.failOperation(FakeFileSystem::Operation::kList, c.listed);
    EXPECT_EQ(reportAndClearLeftCopies(run().names, run().files), c.goesOn);
    EXPECT_EQ(files_.standardError(), c.stderrText);
    EXPECT_EQ(shown(), c.shownText);
    EXPECT_EQ(files_.contents("/work/IN.TXT"), "");
    files_.standardError().clear();
    files_.standardOutput().clear();
  }
}

// Copies that never were, or no longer are, the only home of a body go without a word;
// a copy that a live run holds is let be.
TEST_F(RecoveryTest, LitterIsClearedAndLiveCopiesLetBe) {
  struct Case {
    const char* name;
    const char* note;  // nullptr: none
    const char* target;
    bool live;
    bool cleared;
  } cases[] = {
      {"no note: the input was never cut", nullptr, "", false, true},
      {"a note cut short by the crash", "/work/OTH", "", false, true},
      {"the file already holds the body again", "/work/OTHER.TXT\n", kBody, false, true},
      {"a run still going", "/work/OTHER.TXT\n", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    files_.addFile(kCopy, kBody);
    if (c.note != nullptr) files_.addFile(kNote, c.note);
    files_.addFile("/work/OTHER.TXT", c.target);
    FileSystem::Handle live = c.live ? files_.lockAsAnotherRun(kCopy) : FileSystem::kNoHandle;
    EXPECT_TRUE(reportAndClearLeftCopies(run().names, run().files));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(files_.exists(kCopy), !c.cleared);
    EXPECT_EQ(files_.exists(kNote), !c.cleared && c.note != nullptr);
    if (live != FileSystem::kNoHandle) {
      EXPECT_EQ(fileSystem().close(live), dos::kOk);
    }
    files_.forget(kCopy);
    files_.forget(kNote);
  }
}

// Only what this user's runs make counts: a copy or note of another user, one that others may
// write, a link, or a copy its note does not match is left where it is, with one line on
// standard error, and nothing of it is shown or removed.
TEST_F(RecoveryTest, WhatIsNotThisUsersOwnIsLeftAlone) {
  struct Case {
    const char* name;
    void (*arrange)(FakeFileSystem& files);
    bool copyStays;
    bool noteStays;
    const char* stderrLine;  // nullptr: none
  } cases[] = {
      {"another user's copy naming this run's input",
       [](FakeFileSystem& files) { files.setForeign(kCopy); }, true, true,
       "zorek: .: left alone: Zorek.Tmp.Ab12Cd (not yours)\n"},
      {"a copy that others may write",
       [](FakeFileSystem& files) { files.setPermissions(kCopy, 0666); }, true, true,
       "zorek: .: left alone: Zorek.Tmp.Ab12Cd (not yours)\n"},
      {"a copy of another size than its note gives",
       [](FakeFileSystem& files) { files.addFile(kNote, "/work/IN.TXT\n5\n"); }, true, true,
       "zorek: .: left alone: Zorek.Tmp.Ab12Cd (not the size its note gives)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    files_.standardError().clear();
    files_.addFile(kCopy, kBody);
    files_.addFile(kNote, "/work/IN.TXT\n" + std::to_string(std::string_view(kBody).size()) + "\n");
    c.arrange(files_);
    // The run goes on as it would with nothing there.
    EXPECT_TRUE(reportAndClearLeftCopies(run().names, run().files));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(files_.exists(kCopy), c.copyStays);
    EXPECT_EQ(files_.exists(kNote) || files_.linkExists(kNote), c.noteStays);
    EXPECT_EQ(files_.standardError(), c.stderrLine);
    files_.forget(kCopy);
    files_.forget(kNote);
  }
}

// A copy of this user's own beside a note that is not this user's alone (what an older version
// wrote under umask 002, another user's, a link) may hold the only body: it is named with the
// way to put it back, never cleared, and what the note says is marked as not to be taken on
// trust.
TEST_F(RecoveryTest, ACopyBesideANoteNotTrustedIsNamedAndNeverCleared) {
  const std::string kAdvice =
      "  to put it back: cp 'Zorek.Tmp.Ab12Cd' '/work/OTHER.TXT' && rm 'Zorek.Tmp.Ab12Cd' "
      "'Zorek.Tmp.Ab12Cd.for'\r\n";
  struct Case {
    const char* name;
    void (*arrange)(FakeFileSystem& files);
    const char* says;  // a line the console shows
  } cases[] = {
      {"a note that the group may write",
       [](FakeFileSystem& files) { files.setPermissions(kNote, 0664); },
       "  its note is not yours alone: make sure of that name before you put it back\r\n"},
      {"another user's note", [](FakeFileSystem& files) { files.setForeign(kNote); },
       "  its note is not yours alone: make sure of that name before you put it back\r\n"},
      // Last: the link stays for good.
      {"a note that is a link",
       [](FakeFileSystem& files) {
         files.forget(kNote);
         files.addLink(kNote, "/work/elsewhere");
       },
       "  its note does not say which file it is for: put that name in place of FILE\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    files_.addFile(kCopy, kBody);
    files_.addFile(kNote, "/work/OTHER.TXT\n10\n");
    c.arrange(files_);
    EXPECT_TRUE(reportAndClearLeftCopies(run().names, run().files));
    EXPECT_NE(shown().find(c.says), std::string::npos) << shown();
    if (!files_.linkExists(kNote)) {
      EXPECT_NE(shown().find(kAdvice), std::string::npos) << shown();
    }
    EXPECT_EQ(files_.contents(kCopy), kBody);
    EXPECT_TRUE(files_.exists(kNote) || files_.linkExists(kNote));
    files_.forget(kCopy);
    files_.forget(kNote);
  }
}

// A note that records the message its run finished tells a retry whether the file is that
// message: then the copy goes and the file is left as it is; else the file is named as not
// that message, with its size and first line, and the way to put the body back.
TEST_F(RecoveryTest, TheRecordedMessageTellsAWholeMessageFromATornOne) {
  const std::string kMessage = "BID 0041\r\nthe body\r\n--\r\n";
  Checksum sum;
  sum.add(kMessage.data(), kMessage.size());
  std::string record(finishedRecord(kMessage.size(), sum.value(), "0041").view());
  struct Case {
    const char* name;
    std::string file;    // what IN.TXT holds
    std::string record;  // the note's third line
    bool finished;
  } cases[] = {
      {"the whole message", kMessage, record, true},
      {"the message cut short", kMessage.substr(0, 15), record, false},
      {"the message changed since", "BID 0041\r\nthe bodY\r\n--\r\n", record, false},
      {"a record cut short by the crash", kMessage, record.substr(0, record.size() - 1), false},
      {"no record", kMessage, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    files_.standardError().clear();
    files_.addFile("/work/IN.TXT", c.file);
    files_.addFile(kCopy, kBody);
    files_.addFile(kNote, "/work/IN.TXT\n10\n" + c.record);
    EXPECT_FALSE(reportAndClearLeftCopies(run().names, run().files));
    EXPECT_EQ(files_.contents("/work/IN.TXT"), c.file);
    if (c.finished) {
      EXPECT_EQ(shown(),
                "A run that did not finish had written /work/IN.TXT whole (BID 0041); it is left "
                "as it is, and the copy of its body cleared\r\n"
                "/work/IN.TXT is left as it is; the next run goes on as usual\x07\r\n");
      EXPECT_FALSE(files_.exists(kCopy));
      EXPECT_FALSE(files_.exists(kNote));
      // The next run goes on.
      files_.standardOutput().clear();
      EXPECT_TRUE(reportAndClearLeftCopies(run().names, run().files));
      EXPECT_EQ(shown(), "");
    } else {
      std::string holds =
          "  /work/IN.TXT is not the message that run finished (cut short, or "
          "changed since): it holds " +
          std::to_string(c.file.size()) + " bytes, its first line: BID 0041\r\n";
      EXPECT_NE(shown().find(holds), std::string::npos) << shown();
      EXPECT_NE(shown().find("to put it back: cp"), std::string::npos);
      EXPECT_EQ(files_.contents(kCopy), kBody);
    }
    files_.forget(kCopy);
    files_.forget(kNote);
  }
}

// A file found whole was read from memory, which may not be on the disk yet: it is flushed
// before its copy and note go, and when the flush fails both stay, with a word on why.
TEST_F(RecoveryTest, AFileFoundWholeIsFlushedBeforeItsCopyGoes) {
  const std::string kMessage = "BID 0041\r\nthe body\r\n--\r\n";
  Checksum sum;
  sum.add(kMessage.data(), kMessage.size());
  struct Case {
    const char* name;
    std::string file;  // what IN.TXT holds
    std::string note;
  } cases[] = {
      {"the message the note records", kMessage,
       "/work/IN.TXT\n10\n" +
           std::string(finishedRecord(kMessage.size(), sum.value(), "0041").view())},
      {"the body back in its file", kBody, "/work/IN.TXT\n10\n"},
  };
  for (const Case& c : cases) {
    for (bool flushFails : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (flushFails ? ", the flush failing" : ""));
      files_.standardError().clear();
      files_.addFile("/work/IN.TXT", c.file);
      files_.addFile(kCopy, kBody);
      files_.addFile(kNote, c.note);
      bool flushed = false;
      bool removedAfterFlush = false;
      files_.beforeNext(FakeFileSystem::Operation::kSync, [&] { flushed = true; });
      files_.beforeNext(FakeFileSystem::Operation::kRemove, [&] { removedAfterFlush = flushed; });
      if (flushFails) {
        files_.failOperation(FakeFileSystem::Operation::kSync, FileStatus{dos::kWriteFault, EIO});
      }
      reportAndClearLeftCopies(run().names, run().files);
      EXPECT_EQ(files_.contents("/work/IN.TXT"), c.file);
      if (flushFails) {
        EXPECT_EQ(files_.contents(kCopy), kBody);
        EXPECT_TRUE(files_.exists(kNote));
        EXPECT_NE(files_.standardError().find("could not be flushed to disk"), std::string::npos)
            << files_.standardError();
      } else {
        EXPECT_TRUE(removedAfterFlush);
        EXPECT_FALSE(files_.exists(kCopy));
        EXPECT_FALSE(files_.exists(kNote));
      }
      files_.forget(kCopy);
      files_.forget(kNote);
    }
  }
}

// The note's name reaches the screen through the screen rule, however it got there.
TEST_F(RecoveryTest, ANotesNameIsShownSafely) {
  files_.addFile(kCopy, kBody);
  files_.addFile(kNote, "/work/OTHER\x1B]0;owned\x07.TXT\n" +
                            std::to_string(std::string_view(kBody).size()) + "\n");
  EXPECT_TRUE(reportAndClearLeftCopies(run().names, run().files));
  EXPECT_EQ(shown().find('\x1B'), std::string::npos) << shown();
  EXPECT_NE(shown().find("/work/OTHER^[]0;owned^G.TXT"), std::string::npos) << shown();
}

// A note of an older run names the file only; its copy is shown as before.
TEST_F(RecoveryTest, ANoteWithoutASizeStillNamesItsBody) {
  files_.addFile(kCopy, kBody);
  files_.addFile(kNote, "/work/OTHER.TXT\n");
  EXPECT_TRUE(reportAndClearLeftCopies(run().names, run().files));
  EXPECT_EQ(shown(), kNamed);
}

TEST_F(RecoveryTest, ANoteWhoseCopyWasRemovedGoes) {
  files_.addFile(kNote, "/work/OTHER.TXT\n");
  files_.addFile("Zorek.Tmp.bak", "the user's own file");
  EXPECT_TRUE(reportAndClearLeftCopies(run().names, run().files));
  EXPECT_FALSE(files_.exists(kNote));
  EXPECT_TRUE(files_.exists("Zorek.Tmp.bak"));
}

TEST_F(RecoveryTest, ASecondRunOnTheSameBodyIsRefused) {
  FileSystem::Handle other = files_.lockAsAnotherRun("/work/IN.TXT");
  EXPECT_FALSE(lockBody(run().names, run().files));
  EXPECT_EQ(shown(), "/work/IN.TXT is being prepared by another run\x07\r\n");
  EXPECT_EQ(fileSystem().close(other), dos::kOk);
}

}  // namespace
