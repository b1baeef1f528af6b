/*
 * Loads env files from a fake file system and checks the rows, the console text and the handles
 * left open. Tests of loads that succeed share a helper which expects true and gives the row
 * count, so a missing or empty file shows up as 0 rows and not as a failure. Loads that end in a
 * report or a fatal error run inside runToEnd, which gives back the exit code and the console text
 * to compare.
 */
#include "expand/env_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_end.h"
#include "expand/env_table.h"
#include "support/bytes.h"
#include "support/fake_file_system.h"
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
  // Loads the env file that a file of fewer than 81 lines is; its row count.
  std::size_t load() {
    // True covers a file that is missing or cannot be opened as well; only the count tells these
    // from a loaded one.
    EXPECT_TRUE(loadEnv(name_, table_));
    return table_.rowCount;
  }

  // `count` must not go past the rows loaded: those after them may still hold text of an earlier
  // load.
  std::vector<std::string> rows(std::size_t count) {
    std::vector<std::string> text;
    for (std::size_t i = 0; i < count; ++i) text.emplace_back(table_.rows[i].view());
    return text;
  }

  PathText name_{kEnvName};
  // Reused by every load of a test, so a shorter file after a longer one also shows that the count
  // starts again from 0.
  EnvTable table_;
};

TEST_F(EnvLoaderTest, NoFileOrNoLineGivesZeroSilently) {
  // Nothing has been added to the disk yet, so this is the missing file.
  EXPECT_EQ(load(), 0u);
  // The last one needs the octal form: after \x1A the letters "af" of "after" would be read as
  // more hex digits.
  const char* contents[] = {"", "\x1A", "\032after a Ctrl-Z\r\n"};
  for (const char* content : contents) {
    SCOPED_TRACE(printable(content));
    files_.addFile(kEnvName, content);
    EXPECT_EQ(load(), 0u);
  }
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(files_.openHandles(), 0);
}

TEST_F(EnvLoaderTest, AFileThatCannotBeOpenedGivesZero) {
  files_.addFile(kEnvName, "line\r\n");
  files_.failOperation(FakeFileSystem::Operation::kOpen, 5);
  EXPECT_EQ(load(), 0u);
  // The reason for the failure goes to noteFileFailure, and the console stays empty.
  EXPECT_EQ(shown(), "");
}

TEST_F(EnvLoaderTest, LinesBecomeRowsInFileOrder) {
  // CR, LF and CR LF each end a line, and a Ctrl-Z ends the file but keeps the text before it,
  // here "B". A lone line end gives one empty row, whereas an empty file gives none.
  struct Case {
    const char* content;
    std::vector<std::string> rows;
  } cases[] = {
      {"To: $@\r\nSubject: $S\r\n", {"To: $@", "Subject: $S"}},
      {"no line end at the end", {"no line end at the end"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"\r\n", {""}},
      {"A\rB\r\n", {"A", "B"}},
      {"A\nB\r\nC", {"A", "B", "C"}},
      {"To: $@\nSubject: $S\n", {"To: $@", "Subject: $S"}},
      {"A\r\nB\032C\r\nD\r\n", {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.content));
    files_.addFile(kEnvName, c.content);
    std::size_t count = load();
    // Stops here on a wrong count, before rows are compared that may not have been loaded.
    ASSERT_EQ(count, c.rows.size());
    EXPECT_EQ(rows(count), c.rows);
  }
  EXPECT_EQ(files_.openHandles(), 0);
}

TEST_F(EnvLoaderTest, EightyLinesAreLoadedWhole) {
  // What follows the Ctrl-Z is not part of the text, so the second file still has 80 lines and not
  // 82.
  const std::string endings[] = {"", "\x1Aline 81\r\nline 82\r\n"};
  for (const std::string& ending : endings) {
    files_.addFile(kEnvName, numberedLines(80) + ending);
    ASSERT_EQ(load(), 80u);
    EXPECT_EQ(table_.rows[0].view(), "line 1");
    EXPECT_EQ(table_.rows[79].view(), "line 80");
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
    ASSERT_EQ(load(), 2u);
    // The cut loses the ";$Q" at the end of the second line, and the skipped rest does not become
    // a row of its own: "next" is still row 1.
    EXPECT_EQ(table_.rows[0].view(), longLine.substr(0, 80));
    EXPECT_EQ(table_.rows[1].view(), "next");
  }
}

// An empty name reads the lines from standard input.
TEST_F(EnvLoaderTest, AnEmptyNameReadsStandardInput) {
  name_.assign("");
  files_.standardInput() = "from\r\nstdin\r\n";
  ASSERT_EQ(load(), 2u);
  EXPECT_EQ(rows(2), (std::vector<std::string>{"from", "stdin"}));
}

using EnvLoaderDeathTest = EnvLoaderTest;

TEST_F(EnvLoaderDeathTest, MoreThanEightyLinesAreRefused) {
  const std::string contents[] = {numberedLines(81), numberedLines(80) + "\r\n",
                                  numberedLines(200)};
  for (const std::string& content : contents) {
    files_.addFile(kEnvName, content);
    Ending ending = runToEnd(files_, {}, [this] {
      EXPECT_FALSE(loadEnv(name_, table_));
      // The refusal only returns false; the exit code 1 checked below comes from this call.
      endRun(1);
    });
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.console,
              std::string(kEnvName) + "(81)  Env file has more than 80 lines\x07\r\n");
  }
}

TEST_F(EnvLoaderDeathTest, AReadFailureIsFatal) {
  files_.addFile(kEnvName, "line\r\n");
  files_.failOperation(FakeFileSystem::Operation::kRead, 161);
  // The result is not looked at, because the failed read ends the run inside loadEnv, with the
  // error number as exit code.
  Ending ending = runToEnd(files_, {}, [this] { loadEnv(name_, table_); });
  EXPECT_EQ(ending.exitCode, 161);
  EXPECT_EQ(ending.console, "Runtime error 161 at 0200:0002.\r\n");
}

}  // namespace
