#include "sidefiles/select_lists.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/fake_file_system.h"
#include "base/run_end.h"
#include "run/run_state.h"
#include "sidefiles/select_table.h"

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

const char kFormHeader[] = "Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n";
const char kIdHeader[] = "Found ZOREK.ID\r\n=====Select ID mode.=====\r\n";

std::string listOf(int lines, const char* stem) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::string(stem) + std::to_string(i) + ";L\r\n";
  return text;
}

class SelectListsTest : public testing::Test {
 protected:
  void SetUp() override {
    useFileSystem(files);
    useEnvironment(environment_);
    resetRunState();
    markTable();
  }
  void TearDown() override {
    runState().outputWriter.abandon();
    useEnvironment(nullptr);
  }

  // The table is shared by the whole run; its rows start out showing what they held.
  static void markTable() {
    for (std::int16_t i = 0; i <= kListRows; ++i) {
      selectTable().rows[i].value.assign("old value " + std::to_string(i));
      selectTable().rows[i].label.assign("old label " + std::to_string(i));
    }
  }

  static std::vector<std::string> values(std::int16_t rows) {
    std::vector<std::string> texts;
    for (std::int16_t i = 0; i < rows; ++i) {
      texts.emplace_back(selectTable().rows[i].value.view());
    }
    return texts;
  }

  FakeFileSystem files;

 private:
  const char* environment_[2] = {"ZOENV=/env/", nullptr};
};

TEST_F(SelectListsTest, AMissingFormListIsSilent) {
  EXPECT_EQ(readFormList(), 0);
  EXPECT_EQ(files.standardOutput(), "");
  EXPECT_EQ(values(1), std::vector<std::string>{"old value 0"});
}

TEST_F(SelectListsTest, AMissingIdListIsReported) {
  EXPECT_EQ(readIdList(), 0);
  EXPECT_EQ(files.standardOutput(), "ID file not found\x07\r\n");
}

TEST_F(SelectListsTest, FormListLinesFillTheValues) {
  using Values = std::vector<std::string>;
  const std::string hundred(100, 'h');
  struct Case {
    std::string file;
    std::int16_t count;
    Values values;
  } cases[] = {
      {"", 0, {}},
      {kCtrlZText + "a;b\r\n", 0, {}},
      {"a;b\r\n", 1, {"a;b"}},
      {"a;b\r\nc;d", 2, {"a;b", "c;d"}},
      {"a;b\r\n\r\nc;d\r\n", 3, {"a;b", "", "c;d"}},
      {"a;b\r\n" + kCtrlZText + "c;d\r\n", 1, {"a;b"}},
      // A long line keeps its first 80 bytes; the next line starts the next row.
      {hundred + ";label\r\nnext;n\r\n", 2, {hundred.substr(0, 80), "next;n"}},
      {listOf(11, "form"),
       11,
       {"form0;L", "form1;L", "form2;L", "form3;L", "form4;L", "form5;L", "form6;L", "form7;L",
        "form8;L", "form9;L", "form10;L"}},
  };
  for (const Case& c : cases) {
    FakeFileSystem fresh;
    useFileSystem(fresh);
    fresh.addFile("/env/zorek.sct", c.file);
    markTable();
    EXPECT_EQ(readFormList(), c.count) << c.file;
    EXPECT_EQ(values(c.count), c.values) << c.file;
    EXPECT_EQ(fresh.standardOutput(), kFormHeader) << c.file;
    EXPECT_EQ(fresh.openHandles(), 0);
    // Rows past the count and every label are left as they were.
    EXPECT_EQ(selectTable().rows[c.count].value.view(), "old value " + std::to_string(c.count));
    EXPECT_EQ(selectTable().rows[0].label.view(), "old label 0");
  }
}

TEST_F(SelectListsTest, ListsAreFoundIgnoringCase) {
  files.addFile("/env/ZOREK.SCT", "upper.env;Upper\r\n");
  files.addFile("/env/Zorek.Id", "Bob;bob@host\r\nAnn;ann@host\r\n");
  EXPECT_EQ(readFormList(), 1);
  EXPECT_EQ(values(1), std::vector<std::string>{"upper.env;Upper"});
  EXPECT_EQ(readIdList(), 2);
  EXPECT_EQ(values(2), (std::vector<std::string>{"Bob;bob@host", "Ann;ann@host"}));
  EXPECT_EQ(files.standardOutput(), std::string(kFormHeader) + kIdHeader);
}

TEST_F(SelectListsTest, AnIdListOfElevenLinesIsRead) {
  files.addFile("/env/zorek.id", listOf(11, "id"));
  EXPECT_EQ(readIdList(), 11);
  EXPECT_EQ(values(11).back(), "id10;L");
  EXPECT_EQ(files.standardOutput(), kIdHeader);
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(SelectListsTest, AFormListOfTwelveLinesEndsTheRun) {
  // The twelfth line may be an empty one: an extra line end at the end of the file.
  for (const std::string& list : {listOf(12, "form"), listOf(11, "form") + "\r\n"}) {
    files.addFile("/env/zorek.sct", list);
    Ending ending = runToEnd(files, {}, [] { readFormList(); });
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.console, std::string(kFormHeader) + "ZOREK.SCT file Format Err.\x07\r\n");
  }
}

TEST_F(SelectListsTest, AnIdListOfTwelveLinesRestoresTheOutputAndEndsTheRun) {
  RunState& run = runState();
  run.outputName.assign("out.txt");
  run.tempPath.assign("Zorek.Tmp");
  files.addFile("Zorek.Tmp", "the body\r\n");
  ASSERT_EQ(run.outputWriter.create(run.outputName), dos::kOk);
  run.outputWriter.write("half an expansion");
  run.outputWritten = true;
  files.addFile("/env/zorek.id", listOf(11, "id") + "\r\n");

  Ending ending = runToEnd(files, {"out.txt", "Zorek.Tmp"}, [] { readIdList(); });
  EXPECT_EQ(ending.exitCode, 1);
  EXPECT_EQ(ending.console, std::string(kIdHeader) +
                                "ZOREK.ID file Format Err.\x07\r\n"
                                "Save to zorek.tmp ->out.txt\r\n");
  EXPECT_EQ(ending.files["out.txt"], "the body\r\n");
  EXPECT_EQ(ending.files["Zorek.Tmp"], "the body\r\n");
}

TEST_F(SelectListsTest, AReadFailureAfterTheOpenEndsTheRun) {
  files.addFile("/env/zorek.sct", "a;b\r\n");
  files.failOperation(FakeFileSystem::Operation::kRead, dos::kReadFault);
  Ending ending = runToEnd(files, {}, [] { readFormList(); });
  EXPECT_EQ(ending.exitCode, 161);
  EXPECT_EQ(ending.console, std::string(kFormHeader) + "Runtime error 161 at 0320:0002.\r\n");
}

}  // namespace
