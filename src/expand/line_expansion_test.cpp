#include "expand/line_expansion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_end.h"
#include "expand/env_table.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

constexpr const char* kBody = "the body\r\n";

// An expansion under way, the temp copy beside the output.
class LineExpansionTest : public ExpansionTest {
 protected:
  void SetUp() override {
    ExpansionTest::SetUp();
    files_.addFile(kTempName, kBody);
    // As staging leaves it: the run holds its copy open, for a restore.
    ASSERT_EQ(run().files.stagedCopy.openForReading(PathText(kTempName)), 0);
  }

  // Expands the rows and gives what reached the output file.
  std::string expand(const std::vector<std::string>& rows) {
    setRows(rows);
    EXPECT_TRUE(expandEnv());
    return written();
  }
};

struct ExpansionCase {
  const char* name;
  std::vector<std::string> rows;
  std::string output;
  std::string console;
};

TEST_F(LineExpansionTest, RowsBecomeOutputLines) {
  const ExpansionCase cases[] = {
      {"plain text", {"Hello, world"}, "Hello, world\r\n", ""},
      {"an empty row", {""}, "\r\n", ""},
      {"rows in order", {"A", "", "B"}, "A\r\n\r\nB\r\n", ""},
      {"a comment row leaves nothing", {"A", "; a comment", "B"}, "A\r\nB\r\n", ""},
      {"a lone semicolon", {";"}, "", ""},
      {"a later semicolon", {"text ; comment"}, "text \r\n", ""},
      {"only the first semicolon counts", {"a;b;c"}, "a\r\n", ""},
      {"a blank before the semicolon", {" ;"}, " \r\n", ""},
      {"dollar semicolon is no comment", {"$;x"}, ";x\r\n", ""},
      {"two dollar pairs", {"$$$$"}, "$$\r\n", ""},
      {"a comment after a dollar pair", {"$$;x"}, "$\r\n", ""},
      {"bytes pass unchanged", {"\x82\xa0\t\x01\x7f"}, "\x82\xa0\t\x01\x7f\r\n", ""},
      {"a command amid text", {"[$V]"}, "[ZOREK.EXE Ver1.05]\r\n", ""},
      {"console text", {"$C\"Hello there\""}, "", "Hello there\r\n"},
      {"lower case console text", {"$c\"x\""}, "", "x\r\n"},
      {"empty console text", {"$C\"\""}, "", "\r\n"},
      {"text before console text has no line end",
       {"before$C\"shown\"", "next"},
       "beforenext\r\n",
       "shown\r\n"},
      {"text after the closing quote is ignored", {"$C\"one\"after;$V $C\"two\""}, "", "one\r\n"},
      {"console text between other rows", {"A", "$C\"mid\"", "B"}, "A\r\nB\r\n", "mid\r\n"},
      {"a semicolon in console text", {"$C\";$\""}, "", ";$\r\n"},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    ASSERT_EQ(run().files.outputWriter.create(PathText(kOutputName)), 0);
    EXPECT_EQ(expand(c.rows), c.output);
    EXPECT_EQ(shown(), c.console);
  }
}

// The template is the user's own: its `$C` escapes reach the terminal byte for byte (after
// ZOCHARSET, which keeps ASCII); a colour left on is ended before the line end.
TEST_F(LineExpansionTest, ConsoleTextReachesTheScreenAsItStands) {
  const ExpansionCase cases[] = {
      {"clear, move, colour",
       {"$C\"\x1B[2J\x1B[1;1H\x1B[1mHi\x1B[0m\t\x07\""},
       "",
       "\x1B[2J\x1B[1;1H\x1B[1mHi\x1B[0m\t\x07\r\n"},
      // It may be meant for the question that comes next: it stays on.
      {"a colour left on", {"$C\"\x1B[32mgreen\"", "after"}, "after\r\n", "\x1B[32mgreen\r\n"},
      {"control bytes",
       {"$C\"\x1B"
        "c\b\x01\""},
       "",
       "\x1B"
       "c\b\x01\r\n"},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    ASSERT_EQ(run().files.outputWriter.create(PathText(kOutputName)), 0);
    EXPECT_EQ(expand(c.rows), c.output);
    EXPECT_EQ(shown(), c.console);
  }
}

TEST_F(LineExpansionTest, RowsOfEightyColumns) {
  const std::string as(80, 'a'), bs(78, 'b'), cs(79, 'c'), xs(80, 'x');
  // Rows are cut to 80 when loaded; what lay beyond has no effect.
  EXPECT_EQ(expand({as + ";$Q", bs + "$$", xs, cs + ";"}),
            as + "\r\n" + bs + "$\r\n" + xs + "\r\n" + cs + "\r\n");
}

TEST_F(LineExpansionTest, AllEightyRowsAreExpanded) {
  std::vector<std::string> rows;
  std::string expected;
  for (std::size_t i = 1; i <= kEnvRows; ++i) {
    rows.push_back("row " + std::to_string(i));
    expected += "row " + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(expand(rows), expected);
}

using LineExpansionDeathTest = LineExpansionTest;

struct ErrorCase {
  const char* name;
  std::vector<std::string> rows;
  std::string console;
};

// A template error: the report with the row's number; the run then ends as the run sequence
// ends it, the output restored from the temp copy, exit code 1.
TEST_F(LineExpansionDeathTest, TemplateErrorsReportRestoreAndExitWithOne) {
  const std::string restore = "Save to zorek.tmp ->OUT.TXT\r\n";
  const std::string noQuote = "<$C>command ('\"') not found\x07\r\n";
  const std::string noEnd = "<$C>command end ('\"') not found \x07\r\n";
  const ErrorCase cases[] = {
      {"console text at the row's end", {"$C"}, "\r\nZOREK.ENV(1)  " + noQuote + restore},
      {"a blank before the quote", {"$C \"x\""}, "\r\nZOREK.ENV(1)  " + noQuote + restore},
      {"lower case, no quote", {"$cx"}, "\r\nZOREK.ENV(1)  " + noQuote + restore},
      {"the opening quote last", {"$C\""}, "\r\nZOREK.ENV(1)  " + noEnd + restore},
      {"no closing quote", {"$C\"shown first"}, "shown first\r\nZOREK.ENV(1)  " + noEnd + restore},
      {"no closing quote after a colour",
       {"$C\"\x1B[31mred"},
       "\x1B[31mred\r\nZOREK.ENV(1)  " + noEnd + restore},
      {"comment and empty rows count",
       {"; comment", "", "text", "x$C"},
       "\r\nZOREK.ENV(4)  " + noQuote + restore},
      {"a dollar at the row's end",
       {"line one", "text$"},
       "ZOREK.ENV(2)  command Error $  \x07\r\n" + restore},
      {"a lone dollar", {"$"}, "ZOREK.ENV(1)  command Error $  \x07\r\n" + restore},
      {"no command", {"", "", "a$Q"}, "ZOREK.ENV(3)  command Error $Q  \x07\r\n" + restore},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ending ending = runToEnd(files_, {kOutputName}, [&] {
      run().ending.outputCreated = true;
      setRows(c.rows);
      if (!expandEnv()) endRun(1);
    });
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.console, c.console);
    EXPECT_EQ(ending.files[kOutputName], kBody);
  }
}

}  // namespace
