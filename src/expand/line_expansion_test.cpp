#include "expand/line_expansion.h"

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
#include "console/console_input.h"
#include "console/fake_terminal.h"
#include "expand/env_table.h"
#include "run/run_state.h"

namespace {

constexpr const char* kOutputName = "OUT.TXT";
constexpr const char* kTempName = "Zorek.Tmp";
constexpr const char* kBody = "the body\r\n";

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

// kChecked when every pair agrees, else what differs.
std::string verdict(std::initializer_list<std::pair<std::string, std::string>> actualAndExpected) {
  std::string differences;
  for (const auto& [actual, expected] : actualAndExpected) {
    if (actual != expected) {
      differences += "got \"" + printable(actual) + "\" expected \"" + printable(expected) + "\"\n";
    }
  }
  return differences.empty() ? kChecked : differences;
}

// An expansion under way: the output open on an in-memory disk, the temp copy beside it.
class LineExpansionTest : public testing::Test {
 protected:
  void SetUp() override {
    useFileSystem(files_);
    useTerminal(keys_);
    useEnvironment(nullptr);
    setEndHooks(EndHooks{});
    resetRunState();
    resetConsoleInput();
    console().write("\r\n");  // the console starts at a line start
    files_.standardOutput().clear();

    RunState& run = runState();
    run.envName.assign("ZOREK.ENV");
    run.outputName.assign(kOutputName);
    run.tempPath.assign(kTempName);
    files_.addFile(kTempName, kBody);
    ASSERT_EQ(run.outputWriter.create(run.outputName), 0);
  }

  static void setRows(const std::vector<std::string>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) envTable().rows[i].assign(rows[i]);
    runState().envLineCount = static_cast<std::int16_t>(rows.size());
  }

  // Expands the rows and gives what reached the output file.
  std::string expand(const std::vector<std::string>& rows) {
    setRows(rows);
    expandEnv();
    runState().outputWriter.close();
    return files_.contents(kOutputName);
  }

  const std::string& shown() { return files_.standardOutput(); }

  FakeFileSystem files_;
  FakeTerminal keys_;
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
    ASSERT_EQ(runState().outputWriter.create(PathText(kOutputName)), 0);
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
  for (int i = 1; i <= kEnvRows; ++i) {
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

// A template error: the report with the row's number, the output restored from the temp copy,
// exit code 1.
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
    EXPECT_EXIT(
        {
          checkAtExit([&] {
            return verdict({{shown(), c.console}, {files_.contents(kOutputName), kBody}});
          });
          setRows(c.rows);
          expandEnv();
        },
        testing::ExitedWithCode(1), kChecked);
  }
}

}  // namespace
