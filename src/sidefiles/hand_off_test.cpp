#include "sidefiles/hand_off.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error_numbers.h"
#include "run/run_state.h"
#include "support/bytes.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

class HandOffTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    // Left over from elsewhere; the stage must clear it whether or not the file is there.
    run().tables.answers.processedBySuffix.assign("stale");
  }

  // The hand-off read in a run whose body is no file named zorek.cmd.
  void readHandOff() { ::readHandOff(FileSystem::Identity{}, run().tables.answers); }
};

TEST_F(HandOffTest, NoFileLeavesEverythingAsItWas) {
  readHandOff();
  EXPECT_EQ(files_.standardOutput(), "");
  EXPECT_FALSE(run().tables.answers.toKnown);
  EXPECT_FALSE(run().tables.answers.subjectKnown);
  EXPECT_TRUE(run().tables.answers.to.empty());
  EXPECT_TRUE(run().tables.answers.subject.empty());
  EXPECT_TRUE(run().tables.answers.processedBySuffix.empty());
}

TEST_F(HandOffTest, TheFirstTwoLinesAreToAndSubject) {
  const std::string long300(300, 't');
  struct Case {
    std::string file;
    std::string to;
    std::string subject;
  } cases[] = {
      {"SYSOP@HOST\r\nHello there\r\nthird line\r\nfourth\r\n", "SYSOP@HOST", "Hello there"},
      {"only to\r\n", "only to", ""},
      {"only to", "only to", ""},
      {"", "", ""},
      {kCtrlZText + "to\r\nsubject\r\n", "", ""},
      {"\r\nsubject\r\n", "", "subject"},
      {"?\r\n?\r\n", "?", "?"},
      {long300 + "\r\nsubject\r\n", long300.substr(0, 255), "subject"},
      // Written on Linux: LF ends a line as CR LF does, and so does a CR alone.
      {"a\nb\nc\r\nsubject\r\n", "a", "b"},
      {"to\rsubject\r", "to", "subject"},
      {"to" + kCtrlZText + "\r\nsubject\r\n", "to", ""},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh;
    useFileSystem(fresh);
    fresh.addFile("zorek.cmd", c.file);
    renewRun();
    readHandOff();
    EXPECT_EQ(fresh.standardOutput(),
              "Found ZOREK.CMD\r\nTo      <= " + c.to + "\r\nSubject <= " + c.subject + "\r\n")
        << c.file;
    EXPECT_EQ(run().tables.answers.to.view(), c.to) << c.file;
    EXPECT_EQ(run().tables.answers.subject.view(), c.subject) << c.file;
    EXPECT_TRUE(run().tables.answers.toKnown) << c.file;
    EXPECT_TRUE(run().tables.answers.subjectKnown) << c.file;
    EXPECT_EQ(run().tables.answers.processedBySuffix.view(), " & MIRAL.EXE") << c.file;
    EXPECT_FALSE(fresh.exists("zorek.cmd")) << c.file;
    EXPECT_EQ(fresh.openHandles(), 0) << c.file;
  }
}

// A To or Subject given on the command line is known before the file is read: it stays, the
// file's line is read past (and told, when the file has it), and the file still goes.
TEST_F(HandOffTest, AnswerKnownBeforeWinsOverTheFilesLine) {
  const std::string kBoth = "file to\r\nfile subject\r\n";
  struct Case {
    std::string file;
    bool toKnown;
    bool subjectKnown;
    std::string console;
    std::string to;
    std::string subject;
    std::string standardError;
  } cases[] = {
      {kBoth, true, false, "Found ZOREK.CMD\r\nTo      <= given\r\nSubject <= file subject\r\n",
       "given", "file subject", "zorek: zorek.cmd: --to is used in place of its To line\n"},
      {kBoth, false, true, "Found ZOREK.CMD\r\nTo      <= file to\r\nSubject <= also given\r\n",
       "file to", "also given",
       "zorek: zorek.cmd: --subject is used in place of its Subject line\n"},
      {kBoth, true, true, "Found ZOREK.CMD\r\nTo      <= given\r\nSubject <= also given\r\n",
       "given", "also given",
       "zorek: zorek.cmd: --to is used in place of its To line\n"
       "zorek: zorek.cmd: --subject is used in place of its Subject line\n"},
      // A line the file does not have is not told; an empty line is still a line.
      {"", true, true, "Found ZOREK.CMD\r\nTo      <= given\r\nSubject <= also given\r\n", "given",
       "also given", ""},
      {"file to", true, true, "Found ZOREK.CMD\r\nTo      <= given\r\nSubject <= also given\r\n",
       "given", "also given", "zorek: zorek.cmd: --to is used in place of its To line\n"},
      {"\r\n\x1A", true, false, "Found ZOREK.CMD\r\nTo      <= given\r\nSubject <= \r\n", "given",
       "", "zorek: zorek.cmd: --to is used in place of its To line\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " | " + c.console);
    FakeFileSystem fresh;
    useFileSystem(fresh);
    fresh.addFile("zorek.cmd", c.file);
    renewRun();
    Answers& answers = run().tables.answers;
    if (c.toKnown) answers.to.assign("given");
    if (c.subjectKnown) answers.subject.assign("also given");
    answers.toKnown = c.toKnown;
    answers.subjectKnown = c.subjectKnown;
    EXPECT_TRUE(::readHandOff(FileSystem::Identity{}, answers));
    EXPECT_EQ(fresh.standardOutput(), c.console);
    EXPECT_EQ(fresh.standardError(), c.standardError);
    EXPECT_EQ(answers.to.view(), c.to);
    EXPECT_EQ(answers.subject.view(), c.subject);
    EXPECT_TRUE(answers.toKnown && answers.subjectKnown);
    EXPECT_EQ(answers.processedBySuffix.view(), " & MIRAL.EXE");
    EXPECT_FALSE(fresh.exists("zorek.cmd"));
  }
}

TEST_F(HandOffTest, ControlBytesReachTheScreenAsEscapesAndTheAnswersUnchanged) {
  files_.addFile("zorek.cmd", "evil\x1B]0;title\x07@host\r\n\x1B[2J\x1B[8mhidden\x7F\tend\r\n");
  readHandOff();
  EXPECT_EQ(files_.standardOutput(),
            "Found ZOREK.CMD\r\nTo      <= evil^[]0;title^G@host\r\n"
            "Subject <= ^[[2J^[[8mhidden^?^Iend\r\n");
  EXPECT_EQ(run().tables.answers.to.view(), "evil\x1B]0;title\x07@host");
  EXPECT_EQ(run().tables.answers.subject.view(), "\x1B[2J\x1B[8mhidden\x7F\tend");
}

TEST_F(HandOffTest, OneThatIsNoRegularFileIsRefusedAndLeftAlone) {
  files_.addSpecial("zorek.cmd");
  readHandOff();
  EXPECT_EQ(files_.standardOutput(), "ZOREK.CMD is not a regular file\x07\r\n");
  EXPECT_FALSE(run().tables.answers.toKnown);
  EXPECT_FALSE(run().tables.answers.subjectKnown);
  EXPECT_TRUE(run().tables.answers.processedBySuffix.empty());
}

// Only the user's own file presets To and Subject: another user's file, or one reached through
// a link that others may have put there, is left where it is and not read, with one line on
// standard error, and the run goes on as without one. The user's own link is followed, and
// the link is what goes.
TEST_F(HandOffTest, OnlyTheUsersOwnFileIsRead) {
  struct Case {
    const char* name;
    void (*arrange)(FakeFileSystem& files);
    bool read;
    const char* stayed;  // a name still there after the run, or nullptr
    const char* stderrLine;
  } cases[] = {
      {"another user's file",
       [](FakeFileSystem& files) {
         files.addFile("zorek.cmd", "mallory\r\nsubject\r\n");
         files.setForeign("zorek.cmd");
       },
       false, "zorek.cmd",
       "zorek: zorek.cmd: another user's file, left where it is and not read\n"},
      {"another user's link to the user's own file",
       [](FakeFileSystem& files) {
         files.addFile("/home/a/precious", "secret\r\nlines\r\n");
         files.addLink("zorek.cmd", "/home/a/precious", true);
       },
       false, "/home/a/precious", "zorek: zorek.cmd: a link in a shared directory, not followed\n"},
      {"the user's own link",
       [](FakeFileSystem& files) {
         files.addFile("/home/a/handoff", "ann\r\nsubject\r\n");
         files.addLink("zorek.cmd", "/home/a/handoff");
       },
       true, "/home/a/handoff", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renewRun();
    files_.standardOutput().clear();
    files_.standardError().clear();
    c.arrange(files_);
    readHandOff();
    EXPECT_EQ(run().tables.answers.toKnown, c.read);
    EXPECT_EQ(files_.standardOutput().empty(), !c.read) << files_.standardOutput();
    EXPECT_EQ(files_.standardError(), c.stderrLine);
    EXPECT_TRUE(files_.exists(c.stayed));
    EXPECT_EQ(files_.linkExists("zorek.cmd"), !c.read && std::string(c.stayed) != "zorek.cmd");
    files_.forget("zorek.cmd");
  }
}

TEST_F(HandOffTest, ServesOneRunOnly) {
  files_.addFile("zorek.cmd", "to\r\nsubject\r\n");
  readHandOff();
  EXPECT_TRUE(run().tables.answers.toKnown);
  files_.standardOutput().clear();
  renewRun();
  readHandOff();
  EXPECT_FALSE(run().tables.answers.toKnown);
  EXPECT_FALSE(run().tables.answers.subjectKnown);
  EXPECT_EQ(files_.standardOutput(), "");
}

TEST_F(HandOffTest, TheDosSpellingIsFoundAndDeleted) {
  files_.addFile("ZOREK.CMD", "to\r\nsubject\r\n");
  readHandOff();
  EXPECT_EQ(run().tables.answers.to.view(), "to");
  EXPECT_FALSE(files_.exists("ZOREK.CMD"));
}

// The message file itself may be named zorek.cmd: it is the body, never read nor deleted here.
TEST_F(HandOffTest, TheBodyIsNoHandOff) {
  files_.addFile("zorek.cmd", "to\r\nsubject\r\n");
  FileSystem::Handle body = FileSystem::kNoHandle;
  ASSERT_EQ(files_.openForReading(PathText("zorek.cmd"), body), dos::kOk);
  ::readHandOff(files_.identify(body), run().tables.answers);
  EXPECT_EQ(shown(), "");
  EXPECT_FALSE(run().tables.answers.toKnown);
  EXPECT_TRUE(files_.exists("zorek.cmd"));
  EXPECT_EQ(files_.close(body), dos::kOk);
}

TEST_F(HandOffTest, AFailureAfterTheOpenEndsTheRunAndKeepsTheFile) {
  using Op = FakeFileSystem::Operation;
  const std::string shown = "Found ZOREK.CMD\r\nTo      <= to\r\nSubject <= subject\r\n";
  struct Case {
    const char* name;
    bool readOnly;
    int error;  // 0: nothing armed
    Op failing;
    std::string console;
    int exitCode;
  } cases[] = {
      // The delete of a read-only file fails after the three lines.
      {"read-only", true, 0, Op::kRemove, shown + "Runtime error 005 at 0300:0005.\r\n", 5},
      {"read fault", false, dos::kReadFault, Op::kRead,
       "Found ZOREK.CMD\r\nRuntime error 161 at 0300:0002.\r\n", 161},
      {"close fault", false, dos::kGeneralFailure, Op::kClose,
       shown + "Runtime error 162 at 0300:0004.\r\n", 162},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh;
    useFileSystem(fresh);
    fresh.addFile("zorek.cmd", "to\r\nsubject\r\n", c.readOnly);
    if (c.error != 0) fresh.failOperation(c.failing, c.error);
    Ending ending = runToEnd(fresh, {"zorek.cmd"}, [this] { readHandOff(); });
    EXPECT_EQ(ending.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(ending.console, c.console) << c.name;
    EXPECT_EQ(ending.files["zorek.cmd"], "to\r\nsubject\r\n") << c.name;
  }
}

}  // namespace
