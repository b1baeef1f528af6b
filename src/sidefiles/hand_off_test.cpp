#include "sidefiles/hand_off.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

const std::string kCtrlZText(1, '\x1A');

class HandOffTest : public testing::Test {
 protected:
  void SetUp() override {
    useFileSystem(files);
    resetRunState();
    // Left over from elsewhere; the stage must clear it whether or not the file is there.
    runState().processedBySuffix.assign("stale");
  }

  FakeFileSystem files;
};

TEST_F(HandOffTest, NoFileLeavesEverythingAsItWas) {
  readHandOff();
  const RunState& run = runState();
  EXPECT_EQ(files.standardOutput(), "");
  EXPECT_FALSE(run.toKnown);
  EXPECT_FALSE(run.subjectKnown);
  EXPECT_TRUE(run.toText.empty());
  EXPECT_TRUE(run.subjectText.empty());
  EXPECT_TRUE(run.processedBySuffix.empty());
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
      // LF alone ends no line: the first line runs up to the first CR.
      {"a\nb\nc\r\nsubject\r\n", "a\nb\nc", "subject"},
      {"to" + kCtrlZText + "\r\nsubject\r\n", "to", ""},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh;
    useFileSystem(fresh);
    fresh.addFile("zorek.cmd", c.file);
    resetRunState();
    readHandOff();
    const RunState& run = runState();
    EXPECT_EQ(fresh.standardOutput(),
              "Found ZOREK.CMD\r\nTo      <= " + c.to + "\r\nSubject <= " + c.subject + "\r\n")
        << c.file;
    EXPECT_EQ(run.toText.view(), c.to) << c.file;
    EXPECT_EQ(run.subjectText.view(), c.subject) << c.file;
    EXPECT_TRUE(run.toKnown) << c.file;
    EXPECT_TRUE(run.subjectKnown) << c.file;
    EXPECT_EQ(run.processedBySuffix.view(), " & MIRAL.EXE") << c.file;
    EXPECT_FALSE(fresh.exists("zorek.cmd")) << c.file;
    EXPECT_EQ(fresh.openHandles(), 0) << c.file;
  }
}

TEST_F(HandOffTest, ServesOneRunOnly) {
  files.addFile("zorek.cmd", "to\r\nsubject\r\n");
  readHandOff();
  EXPECT_TRUE(runState().toKnown);
  files.standardOutput().clear();
  resetRunState();
  readHandOff();
  EXPECT_FALSE(runState().toKnown);
  EXPECT_FALSE(runState().subjectKnown);
  EXPECT_EQ(files.standardOutput(), "");
}

TEST_F(HandOffTest, TheDosSpellingIsFoundAndDeleted) {
  files.addFile("ZOREK.CMD", "to\r\nsubject\r\n");
  readHandOff();
  EXPECT_EQ(runState().toText.view(), "to");
  EXPECT_FALSE(files.exists("ZOREK.CMD"));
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
    Ending ending = runToEnd(fresh, {"zorek.cmd"}, [] { readHandOff(); });
    EXPECT_EQ(ending.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(ending.console, c.console) << c.name;
    EXPECT_EQ(ending.files["zorek.cmd"], "to\r\nsubject\r\n") << c.name;
  }
}

}  // namespace
