#include "expand/env_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fake_file_system.h"
#include "expand/env_table.h"
#include "run/run_state.h"
#include "support/bytes.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

constexpr const char* kEnvName = "/zoenv/ZOREK.ENV";

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class EnvLoaderTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    runState().envName.assign(kEnvName);
  }

  std::vector<std::string> rows(int count) {
    std::vector<std::string> text;
    for (int i = 0; i < count; ++i) text.emplace_back(envTable().rows[i].view());
    return text;
  }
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
    Ending ending = runToEnd(files_, {}, [] { loadEnv(); });
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.console,
              std::string(kEnvName) + "(81)  Env file has more than 80 lines\x07\r\n");
  }
}

TEST_F(EnvLoaderDeathTest, AReadFailureIsFatal) {
  files_.addFile(kEnvName, "line\r\n");
  files_.failOperation(FakeFileSystem::Operation::kRead, 161);
  Ending ending = runToEnd(files_, {}, [] { loadEnv(); });
  EXPECT_EQ(ending.exitCode, 161);
  EXPECT_EQ(ending.console, "Runtime error 161 at 0200:0002.\r\n");
}

}  // namespace
