#include "run/wiring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "base/run_end.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"

namespace {

// Whole runs, one after another in one process, as the fuzz harness runs them: each is wired
// anew and must behave as the first run of a process would, whatever the run before it left.

struct RunEnded {
  int exitCode;
};

[[noreturn]] void throwRunEnded(int exitCode) {
  throw RunEnded{exitCode};
}

struct Outcome {
  int exitCode = -1;
  std::string console;
  std::string output;
  bool operator==(const Outcome&) const = default;
};

// A setup for "zorek in.txt out.txt": a form list of two forms, each a template with a
// Shift-JIS `$C` text, and Enter at the form menu.
void addSetup(FakeFileSystem& files) {
  files.addFile("in.txt", "body\r\n");
  files.addFile("zorek.sct", "a.env;First\r\nb.env;Second\r\n");
  files.addFile("a.env", "$C\"\x93\xFA\x96\x7B\"\r\nA $I");
  files.addFile("b.env", "B\r\n");
}

// One run on `files`, wired as the program wires it; `prepare` may arm failures once the run
// is wired.
Outcome runOnce(FakeFileSystem& files, const std::vector<std::string>& environment,
                void (*prepare)(FakeFileSystem&) = nullptr) {
  FakeTerminal keys("\r");
  std::unique_ptr<RunState> run(new RunState);
  std::vector<const char*> entries;
  for (const std::string& entry : environment) entries.push_back(entry.c_str());
  entries.push_back(nullptr);
  const char* arguments[] = {"zorek", "in.txt", "out.txt", nullptr};
  wireRun(RunWiring{files, keys, entries.data()}, *run);
  setExitFunction(&throwRunEnded);
  run->commandLine = CommandLine(3, arguments);
  if (prepare != nullptr) prepare(files);
  Outcome outcome;
  try {
    runSequence(*run);
  } catch (const RunEnded& ended) {
    outcome.exitCode = ended.exitCode;
  }
  setExitFunction(nullptr);
  outcome.console = files.standardOutput();
  outcome.output = files.exists("out.txt") ? files.contents("out.txt") : "(none)";
  return outcome;
}

Outcome firstRun() {
  FakeFileSystem files;
  addSetup(files);
  return runOnce(files, {});
}

// The terminal's set is the locale's: a UTF-8 one, whatever the tests were started under.
class RunAfterRunTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("LC_ALL");
    hadLocale_ = old != nullptr;
    if (hadLocale_) oldLocale_ = old;
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  void TearDown() override {
    if (hadLocale_) {
      setenv("LC_ALL", oldLocale_.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    resetProcessState();
  }

 private:
  bool hadLocale_ = false;
  std::string oldLocale_;
};

TEST_F(RunAfterRunTest, ARunAfterACharacterSetRunConvertsNothing) {
  Outcome first = firstRun();
  ASSERT_EQ(first.exitCode, 0) << first.console;
  // The `$C` bytes reach the screen as they stand when no setup set is named.
  ASSERT_NE(first.console.find("\x93\xFA\x96\x7B\r\n"), std::string::npos);

  FakeFileSystem converted;
  addSetup(converted);
  Outcome shiftJis = runOnce(converted, {"ZOCHARSET=SHIFT_JIS"});
  ASSERT_EQ(shiftJis.exitCode, 0) << shiftJis.console;
  ASSERT_NE(shiftJis.console.find("\xE6\x97\xA5\xE6\x9C\xAC\r\n"), std::string::npos);

  EXPECT_EQ(firstRun(), first);
}

// A run that ends while a list is being read leaves no reader behind it: the next run reads
// the same list as a first run does.
TEST_F(RunAfterRunTest, ARunAfterOneEndedMidReadReadsItsListsAfresh) {
  Outcome first = firstRun();
  ASSERT_EQ(first.exitCode, 0) << first.console;

  FakeFileSystem failing;
  addSetup(failing);
  Outcome ended = runOnce(failing, {}, [](FakeFileSystem& files) {
    files.failOperation(FakeFileSystem::Operation::kRead, dos::kReadFault);
  });
  ASSERT_EQ(ended.exitCode, dos::kReadFault) << ended.console;
  ASSERT_NE(ended.console.find("Runtime error 161"), std::string::npos);

  EXPECT_EQ(firstRun(), first);
}

// A run's lookups are answered from one listing of each directory, and the next run reads
// them anew: it finds what someone made in between (the template, in a spelling of its own)
// although the run before ended having changed nothing, its listings still kept.
TEST_F(RunAfterRunTest, ARunListsEachDirectoryOnceAndTheNextRunAfresh) {
  FakeFileSystem files;
  files.addDirectory("tmp");
  files.addFile("in.txt", "body\r\n");
  FileSystem::Handle other = files.lockAsAnotherRun("in.txt");
  Outcome refused = runOnce(files, {"ZOTMP=tmp/"});
  ASSERT_NE(refused.console.find("in.txt is being prepared by another run"), std::string::npos)
      << refused.console;
  // Every own file looked for, in the current directory and in tmp/: two listings.
  EXPECT_EQ(files.listingsMade(), 2);
  ASSERT_EQ(files.close(other), dos::kOk);

  files.addFile("zorek.env", "T $I");
  Outcome found = runOnce(files, {"ZOTMP=tmp/"});
  EXPECT_EQ(found.exitCode, 0) << found.console;
  EXPECT_EQ(found.output, "T body\r\n\r\n");
}

}  // namespace
