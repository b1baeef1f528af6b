/*
 * Runs the template check on small files held in a fake file system and compares the findings, as
 * text lines, with those expected. The fixture keeps one recorder of findings for a whole test,
 * and it gathers lines from check to check. A test that checks several templates therefore clears
 * it in between, or the earlier lines would turn up again in the next comparison.
 */
#include "expand/env_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/recorded_findings.h"

namespace {

class EnvCheckTest : public FakeRunTest {
 protected:
  // Replaces "t.env" with `content`, checks it, and returns every line recorded since the last
  // clear, not just those of this check.
  std::vector<std::string> check(const std::string& content, EnvCheck* result = nullptr) {
    files_.addFile("t.env", content);
    EnvCheck checked = checkEnvFile(PathText("t.env"), findings_);
    if (result != nullptr) *result = checked;
    // Nothing of a check reaches the console.
    EXPECT_EQ(shown(), "");
    return findings_.lines;
  }
  RecordedFindings findings_;
};

using Lines = std::vector<std::string>;

TEST_F(EnvCheckTest, EveryErrorAndWarningIsTold) {
  // Rows 1, 6, 8 and 9 are the clean ones and must add nothing: a known command, a colour ended by
  // ESC [ 0 m, a row that is all comment, and the escapes `$;` and `$$`.
  Lines found = check(
      "To: $@\r\n"
      "Hi $Q and $\r\n"
      "$Cnote\r\n"
      "by the secretary; costs 5$$\r\n"
      "$C\"\x1b[31mred\"\r\n"
      "$C\"\x1b[31mred\x1b[0m\"\r\n"
      "$C\"half\r\n"
      "; a comment row\r\n"
      "a $; and $$ stay\r\n");
  EXPECT_EQ(found, (Lines{
                       "t.env:2: command Error $Q",
                       "t.env:2: command Error $",
                       "t.env:3: <$C>command ('\"') not found",
                       "t.env:4: warning: ';' ends the text here, the rest of the line is a "
                       "comment (write $; for a ';' in the message)",
                       "t.env:5: warning: the $C text leaves a colour on; it is ended at the "
                       "line's end (end it with ESC [ 0 m)",
                       "t.env:7: <$C>command end ('\"') not found",
                   }));
}

TEST_F(EnvCheckTest, ControlLettersAreShownAsTheRunTellsThem) {
  // ESC is 0x1B, and 0x1B ^ 0x40 is 0x5B, the '[' of "^[". In the second row the space itself is
  // the unknown letter, so it stays at the end of the message.
  EXPECT_EQ(check("$\x1b\r\n$ x\r\n"),
            (Lines{"t.env:1: command Error $^[", "t.env:2: command Error $ "}));
}

TEST_F(EnvCheckTest, TheCounterIsNotedWhenATemplateDrawsFromIt) {
  EnvCheck result;
  // The lower-case letter must set the flag as well.
  EXPECT_EQ(check("BID: $b\r\n", &result), Lines{});
  EXPECT_TRUE(result.read);
  EXPECT_TRUE(result.usesBid);
}

TEST_F(EnvCheckTest, TemplatesTheRunRefuses) {
  std::string rows;
  // One row over the limit of 80, each of plain text, so that the length is the only error.
  for (int n = 0; n < 81; ++n) rows += "row\r\n";
  EXPECT_EQ(check(rows), Lines{"t.env:81: Env file has more than 80 lines"});
  findings_.lines.clear();
  // The first 80 lines of a template too long are checked all the same, before its line 81.
  EnvCheck tooLong;
  // One bad row, 81 plain ones and the `$B` row make 83 lines.
  EXPECT_EQ(check("bad $Q\r\n" + rows + "BID: $B\r\n", &tooLong),
            (Lines{"t.env:1: command Error $Q", "t.env:81: Env file has more than 80 lines"}));
  EXPECT_TRUE(tooLong.read);
  EXPECT_FALSE(tooLong.usesBid);  // line 83 is never read
  findings_.lines.clear();
  // The file opens but gives no rows; its finding has no line number.
  EXPECT_EQ(check(""), Lines{"t.env: holds no template lines"});
  findings_.lines.clear();
  // No such file was added, so opening fails and `read` keeps its default of false.
  EXPECT_FALSE(checkEnvFile(PathText("gone.env"), findings_).read);
  EXPECT_EQ(findings_.lines, Lines{"gone.env: cannot be opened: No such file or directory"});
}

TEST_F(EnvCheckTest, AnEmptyNameIsStandardInput) {
  files_.standardInput() = "piped $Q\r\n";
  checkEnvFile(PathText(""), findings_);
  EXPECT_EQ(findings_.lines, Lines{"standard input:1: command Error $Q"});
}

TEST_F(EnvCheckTest, QuestionsAreToldOnlyAgainstAnswersGiven) {
  files_.addFile("t.env", "$Q\r\nTo: $@\r\n$E\r\n");
  // The template holds `$@` and `$E`, yet without preset answers neither is counted.
  EXPECT_EQ(checkEnvFile(PathText("t.env"), findings_).questions, 0u);
  EXPECT_EQ(findings_.lines, Lines{"t.env:1: command Error $Q"});
  findings_.lines.clear();
  PresetAnswers preset;
  preset.toGiven = true;
  EnvCheck result = checkEnvFile(PathText("t.env"), findings_, &preset);
  EXPECT_EQ(result.questions, 1u);
  // After the template's findings; the error row does not hide the questions after it.
  EXPECT_EQ(findings_.lines,
            (Lines{"t.env:1: command Error $Q",
                   "t.env:3: question: PostScript, at this $E (--postscript answers it)"}));
}

TEST_F(EnvCheckTest, TheLastPartIsFoundWhateverItsCase) {
  files_.addFile("forms/Bulletin.ENV", "$Z\r\n");
  checkEnvFile(PathText("forms/bulletin.env"), findings_);
  // The `$Z` error can only come from the file's content, so the file was found; the name shown is
  // the one asked for, not the one on disk.
  EXPECT_EQ(findings_.lines, Lines{"forms/bulletin.env:1: command Error $Z"});
}

}  // namespace
