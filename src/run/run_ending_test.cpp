#include "run/run_ending.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/error_numbers.h"
#include "base/run_end.h"
#include "console/console.h"
#include "run/run_state.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

constexpr const char* kBody = "the body\r\n";

// An expansion half done: the body staged at Zorek.Tmp, OUT.TXT created and partly written.
class RunEndingTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    run().names.outputName.assign("OUT.TXT");
    run().names.tempPath.assign("Zorek.Tmp");
    files_.addFile("Zorek.Tmp", kBody);
    // As staging leaves it: the run holds its copy open, for a restore.
    ASSERT_EQ(run().files.stagedCopy.openForReading(run().names.tempPath), dos::kOk);
    ASSERT_EQ(run().files.outputWriter.create(run().names.outputName), dos::kOk);
    run().files.outputWriter.write("half a message");
    run().ending.outputCreated = true;
  }
};

// However the run ends while the output is not whole, the body goes back over it.
TEST_F(RunEndingTest, EveryEndPutsTheBodyBack) {
  struct Case {
    const char* name;
    void (*end)();
    int exitCode;
    const char* console;
  } cases[] = {
      {"a reported failure", [] { endRun(1); }, 1, "Save to zorek.tmp ->OUT.TXT\r\n"},
      {"a run-time error",
       [] {
         fatalError(dos::kDiskFull, Place{module::kOutput, site::kWrite});
       },
       101, "Save to zorek.tmp ->OUT.TXT\r\nRuntime error 101 at 0210:0003.\r\n"},
      {"a break", [] { endByBreak(); }, 255, "Save to zorek.tmp ->OUT.TXT\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ending ending = runToEnd(files_, {"OUT.TXT", "Zorek.Tmp"}, c.end);
    EXPECT_EQ(ending.exitCode, c.exitCode);
    EXPECT_EQ(ending.console, c.console);
    EXPECT_EQ(ending.files["OUT.TXT"], kBody);
    EXPECT_EQ(ending.files["Zorek.Tmp"], kBody);
  }
}

TEST_F(RunEndingTest, AWholeOutputIsNeverTakenBack) {
  run().files.outputWriter.close();
  run().ending.outputCreated = false;
  Ending ending = runToEnd(files_, {"OUT.TXT"}, [] { endRun(0); });
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_EQ(ending.console, "");
  EXPECT_EQ(ending.files["OUT.TXT"], "half a message");
}

// A failure in the restore ends the run with its own error, and no second restore starts.
TEST_F(RunEndingTest, AFailureInTheRestoreEndsItOnce) {
  files_.failOperation(FakeFileSystem::Operation::kRead, dos::kReadFault);
  Ending ending = runToEnd(files_, {"Zorek.Tmp"}, [] { endRun(1); });
  EXPECT_EQ(ending.exitCode, dos::kReadFault);
  EXPECT_EQ(ending.console, "Save to zorek.tmp ->OUT.TXT\r\nRuntime error 161 at 0120:0002.\r\n");
  EXPECT_EQ(ending.files["Zorek.Tmp"], kBody);
}

// The usual reason for a restore: the disk is full. The output then holds what fitted, and the
// temp copy still holds the whole body.
TEST_F(RunEndingTest, AFullDiskDuringTheRestoreKeepsTheTempCopy) {
  files_.setDiskRoom(5);
  Ending ending = runToEnd(files_, {"OUT.TXT", "Zorek.Tmp"}, [] { endRun(1); });
  EXPECT_EQ(ending.exitCode, 1);
  EXPECT_EQ(ending.console, "Save to zorek.tmp ->OUT.TXT\r\nDisk write error\x07\r\n");
  EXPECT_EQ(ending.files["Zorek.Tmp"], kBody);
}

// A restore that cannot put the body back says on standard error which file and why.
TEST_F(RunEndingTest, ARestoreThatFailsNamesTheFile) {
  struct Case {
    const char* name;
    void (*arrange)(FakeFileSystem& files);
    const char* diagnostic;
  } cases[] = {
      {"a full disk", [](FakeFileSystem& files) { files.setDiskRoom(5); },
       "zorek: OUT.TXT: No space left on device\n"},
      {"over quota", [](FakeFileSystem& files) { files.setDiskRoom(5, EDQUOT); },
       "zorek: OUT.TXT: Disk quota exceeded\n"},
      {"the output cannot be created",
       [](FakeFileSystem& files) {
         files.failOperation(FakeFileSystem::Operation::kCreate, dos::kAccessDenied);
       },
       "zorek: OUT.TXT: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(files_);
    Ending ending = runToEnd(
        files_, {"Zorek.Tmp"}, [this] { return files_.standardError(); }, [] { endRun(1); });
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.note, c.diagnostic);
    EXPECT_EQ(ending.files["Zorek.Tmp"], kBody);
    files_.setDiskRoom(static_cast<std::size_t>(-1));
  }
}

// The output is written over in place. A restore that cannot replace it leaves what the
// expansion wrote, and nothing of the longer file it wrote over.
TEST_F(RunEndingTest, AnOutputTheRestoreCannotReplaceHoldsWhatWasWritten) {
  struct Case {
    const char* name;
    FakeFileSystem::Operation failing;
    int error;
  } cases[] = {
      {"the output cannot be created", FakeFileSystem::Operation::kCreate, dos::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run().files.outputWriter.closeQuietly();
    files_.addFile("OUT.TXT", "an earlier message, longer than half of this one\r\n");
    ASSERT_EQ(run().files.outputWriter.create(run().names.outputName), dos::kOk);
    run().files.outputWriter.write("half a message");
    run().ending.outputCreated = true;
    // Armed in the run's own process, so that the next case starts unarmed.
    Ending ending = runToEnd(files_, {"OUT.TXT", "Zorek.Tmp"}, [&] {
      files_.failOperation(c.failing, c.error);
      endRun(1);
    });
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.files["OUT.TXT"], "half a message");
    EXPECT_EQ(ending.files["Zorek.Tmp"], kBody);
  }
}

// The end leaves the console on a line of its own and gives the terminal its mode back.
TEST_F(RunEndingTest, TheEndStartsALineAndRestoresTheTerminal) {
  run().ending.outputCreated = false;
  keys_.beginKeyInput();
  Ending ending = runToEnd(files_, {}, [] {
    console().write("To     :ab");
    endByBreak();
  });
  EXPECT_EQ(ending.exitCode, 255);
  EXPECT_EQ(ending.console, "To     :ab\r\n");
}

}  // namespace

namespace {

// The last lines and the shell's after them carry no colour: one the console left on is ended,
// and a message that went to a terminal's screen may have set any, so they are reset then.
TEST_F(RunEndingTest, TheAttributesAreResetBeforeTheLastLines) {
  static const char* const kToScreen[] = {"zorek", "in.txt", ""};
  static const char* const kToFile[] = {"zorek", "in.txt", "OUT.TXT"};
  struct Case {
    const char* name;
    const char* const* argv;
    int columns;
    const char* shownBefore;
    const char* console;
  } cases[] = {
      {"a colour the console left on", kToFile, 0, "\x1B[1mbold",
       "\x1B[1mbold\x1B[0m\r\nSave to zorek.tmp ->OUT.TXT\r\n"},
      {"the message on a terminal", kToScreen, 80, "", "\x1B[0mSave to zorek.tmp ->OUT.TXT\r\n"},
      {"the message through a pipe", kToScreen, 0, "", "Save to zorek.tmp ->OUT.TXT\r\n"},
      {"a file on a terminal", kToFile, 80, "", "Save to zorek.tmp ->OUT.TXT\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys_.setScreenColumns(c.columns);
    run().commandLine = CommandLine(3, c.argv);
    std::string before = c.shownBefore;
    Ending ending = runToEnd(files_, {}, [&] {
      console().writeToScreen(before);
      endByBreak();
    });
    EXPECT_EQ(ending.exitCode, 255);
    EXPECT_EQ(ending.console, c.console);
  }
}

}  // namespace
