#include "expand/env_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/environment.h"
#include "base/fake_file_system.h"
#include "base/run_end.h"
#include "expand/env_table.h"
#include "run/run_state.h"

namespace {

constexpr const char* kEnvName = "/zoenv/ZOREK.ENV";

// The endings of a run exit the process, so they are watched from a death test's child: at the
// exit the check compares what the run left behind and writes its verdict to stderr, where the
// death test's pattern looks for kChecked.
constexpr const char* kChecked = "CHECKED";

std::function<std::string()>& exitCheck() {
  static std::function<std::string()> check;
  return check;
}

void checkAtExit(std::function<std::string()> check) {
  exitCheck() = std::move(check);
  std::atexit([] {
    std::string verdict = exitCheck()();
    std::fwrite(verdict.data(), 1, verdict.size(), stderr);
  });
}

std::string printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\n') {
      text += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

std::string verdict(const std::string& actual, const std::string& expected) {
  if (actual == expected) return kChecked;
  return "got \"" + printable(actual) + "\" expected \"" + printable(expected) + "\"\n";
}

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class EnvLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    useFileSystem(files_);
    useEnvironment(nullptr);
    setEndHooks(EndHooks{});
    resetRunState();
    console().write("\r\n");  // the console starts at a line start
    files_.standardOutput().clear();
    runState().envName.assign(kEnvName);
  }

  std::vector<std::string> rows(int count) {
    std::vector<std::string> text;
    for (int i = 0; i < count; ++i) text.emplace_back(envTable().rows[i].view());
    return text;
  }

  const std::string& shown() { return files_.standardOutput(); }

  FakeFileSystem files_;
};

TEST_F(EnvLoaderTest, NoFileOrNoLineGivesZeroSilently) {
  EXPECT_EQ(loadEnv(), 0);
  const char* contents[] = {"", "\x1A", "\032after a Ctrl-Z\r\n"};
  for (const char* content : contents) {
    SCOPED_TRACE(printable(content));
    files_.addFile(kEnvName, content);
    EXPECT_EQ(loadEnv(), 0);
  }
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(files_.openHandles(), 0);
}

TEST_F(EnvLoaderTest, AFileThatCannotBeOpenedGivesZero) {
  files_.addFile(kEnvName, "line\r\n");
  files_.failOperation(FakeFileSystem::Operation::kOpen, 5);
  EXPECT_EQ(loadEnv(), 0);
  EXPECT_EQ(shown(), "");
}

TEST_F(EnvLoaderTest, LinesBecomeRowsInFileOrder) {
  struct Case {
    const char* content;
    std::vector<std::string> rows;
  } cases[] = {
      {"To: $@\r\nSubject: $S\r\n", {"To: $@", "Subject: $S"}},
      {"no line end at the end", {"no line end at the end"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"\r\n", {""}},
      {"A\rB\r\n", {"A", "B"}},
      {"A\nB\r\nC", {"A\nB", "C"}},
      {"A\r\nB\032C\r\nD\r\n", {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.content));
    files_.addFile(kEnvName, c.content);
    std::int16_t count = loadEnv();
    ASSERT_EQ(count, static_cast<std::int16_t>(c.rows.size()));
    EXPECT_EQ(rows(count), c.rows);
  }
  EXPECT_EQ(files_.openHandles(), 0);
}

TEST_F(EnvLoaderTest, EightyLinesAreLoadedWhole) {
  const std::string endings[] = {"", "\x1Aline 81\r\nline 82\r\n"};
  for (const std::string& ending : endings) {
    files_.addFile(kEnvName, numberedLines(80) + ending);
    ASSERT_EQ(loadEnv(), 80);
    EXPECT_EQ(envTable().rows[0].view(), "line 1");
    EXPECT_EQ(envTable().rows[79].view(), "line 80");
  }
  EXPECT_EQ(shown(), "");
}

TEST_F(EnvLoaderTest, LongLinesKeepTheirFirstEightyBytes) {
  // Longer than the reader's buffer too, so the rest is skipped across refills.
  const std::string lengths[] = {std::string(81, 'a'), std::string(200, 'b') + ";$Q",
                                 std::string(10000, 'c')};
  for (const std::string& longLine : lengths) {
    SCOPED_TRACE(longLine.size());
    files_.addFile(kEnvName, longLine + "\r\nnext\r\n");
    ASSERT_EQ(loadEnv(), 2);
    EXPECT_EQ(envTable().rows[0].view(), longLine.substr(0, 80));
    EXPECT_EQ(envTable().rows[1].view(), "next");
  }
}

// An empty name reads the lines from standard input.
TEST_F(EnvLoaderTest, AnEmptyNameReadsStandardInput) {
  runState().envName.assign("");
  files_.standardInput() = "from\r\nstdin\r\n";
  ASSERT_EQ(loadEnv(), 2);
  EXPECT_EQ(rows(2), (std::vector<std::string>{"from", "stdin"}));
}

using EnvLoaderDeathTest = EnvLoaderTest;

TEST_F(EnvLoaderDeathTest, MoreThanEightyLinesAreRefused) {
  const std::string contents[] = {numberedLines(81), numberedLines(80) + "\r\n",
                                  numberedLines(200)};
  for (const std::string& content : contents) {
    files_.addFile(kEnvName, content);
    EXPECT_EXIT(
        {
          checkAtExit([&] {
            return verdict(shown(),
                           std::string(kEnvName) + "(81)  Env file has more than 80 lines\x07\r\n");
          });
          loadEnv();
        },
        testing::ExitedWithCode(1), kChecked);
  }
}

TEST_F(EnvLoaderDeathTest, AReadFailureIsFatal) {
  files_.addFile(kEnvName, "line\r\n");
  files_.failOperation(FakeFileSystem::Operation::kRead, 161);
  EXPECT_EXIT(
      {
        checkAtExit([&] { return verdict(shown(), "Runtime error 161 at 0200:0002.\r\n"); });
        loadEnv();
      },
      testing::ExitedWithCode(161), kChecked);
}

}  // namespace
