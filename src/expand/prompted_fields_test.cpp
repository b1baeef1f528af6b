/*
 * Checks how To, Subject and PostScript are asked, kept and written. A test scripts the keys,
 * calls the ask helpers or expands whole rows, then compares the console text with what reached
 * the output. Answers live in the run's tables, so the cases of a loop that answer anew call
 * `renewRun` and open the output again first. The last two tests follow a question that ends the
 * run instead of returning.
 */
#include "expand/prompted_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_input.h"
#include "run/run_state.h"
#include "support/bytes.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/menu_screen.h"
#include "support/run_to_end.h"

namespace {

// Overlapping matches count too, since the search resumes one byte after the last hit: "aa" is
// found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

const std::string kIdListFound = "Found ZOREK.ID\r\n=====Select ID mode.=====\r\n";

// Questions answered from a script of keys, with the output open on an in-memory disk and the
// ID list, when there is one, in the current directory.
class PromptedFieldsTest : public ExpansionTest {};

TEST_F(PromptedFieldsTest, ToIsAskedOnceAndEchoed) {
  // One answer serves two calls. The second finds `toKnown` set and only writes the address again,
  // which is why it stands twice in the output with nothing between.
  keys_.setScript("ann@example.org\r");
  askTo();
  askTo();
  // `askTo` ends the line with CR LF once `readLine` is back; the extra CR before it comes from
  // the reading of Enter.
  EXPECT_EQ(shown(), "To     :ann@example.org\r\r\n");
  EXPECT_EQ(written(), "ann@example.organn@example.org");
  EXPECT_TRUE(run().tables.answers.toKnown);
}

TEST_F(PromptedFieldsTest, SubjectIsAskedOnceAndEchoed) {
  keys_.setScript("Minutes of May\r");
  askSubject();
  askSubject();
  EXPECT_EQ(shown(), "Subject:Minutes of May\r\r\n");
  EXPECT_EQ(written(), "Minutes of MayMinutes of May");
  EXPECT_TRUE(run().tables.answers.subjectKnown);
}

TEST_F(PromptedFieldsTest, EmptyAnswersAreKeptAndNotAskedAgain) {
  // Two Enters for four calls: the known flags, not the text, decide whether to ask, so an empty
  // answer counts as an answer.
  keys_.setScript("\r\r");
  askTo();
  askSubject();
  askTo();
  askSubject();
  EXPECT_EQ(shown(), "To     :\r\r\nSubject:\r\r\n");
  EXPECT_EQ(written(), "");
}

TEST_F(PromptedFieldsTest, OnlyALoneQuestionMarkOpensTheIdList) {
  const char* addresses[] = {"??", " ?", "? "};
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    // Without a new run, `toKnown` from the previous address would keep the next one from being
    // asked.
    renewRun();
    openOutput();
    files_.standardOutput().clear();
    keys_.setScript(std::string(address) + "\r");
    askTo();
    EXPECT_EQ(shown(), std::string("To     :") + address + "\r\r\n");
    EXPECT_EQ(written(), address);
  }
}

TEST_F(PromptedFieldsTest, QuestionMarkWithoutIdFileAsksAgain) {
  // A missing list is no refusal: the count stays 0, the answer is still "?", and the loop in
  // `askTo` asks again.
  keys_.setScript("?\rbob@example.org\r");
  askTo();
  EXPECT_EQ(shown(), "To     :?\r\r\nID file not found\x07\r\nTo     :bob@example.org\r\r\n");
  EXPECT_EQ(written(), "bob@example.org");
}

TEST_F(PromptedFieldsTest, QuestionMarkWithAnEmptyIdFileAsksAgain) {
  files_.addFile("zorek.id", "");
  keys_.setScript("?\rdave@example.org\r");
  askTo();
  EXPECT_EQ(occurrences(shown(), "To     :"), 2u);
  // The last 27 bytes are the whole second question: 8 for the prompt, 16 for the address, 3 for
  // CR CR LF. What the empty list shows before it is left open.
  EXPECT_EQ(shown().substr(shown().size() - 27), "To     :dave@example.org\r\r\n");
  EXPECT_EQ(written(), "dave@example.org");
}

// CR LF from a script is one Enter: the LF is never taken for the menu's Ctrl-J.
TEST_F(PromptedFieldsTest, TheIdMenuGivesTheChosenAddress) {
  const char* scripts[] = {"?\r2\r", "?\r\n2\r\n", "?\n2\r"};
  for (const char* script : scripts) {
    SCOPED_TRACE(printable(script));
    renewRun();
    // The console input is reset along with the run, so that a case starts from its own script
    // alone.
    resetConsoleInput();
    openOutput();
    files_.standardOutput().clear();
    files_.addFile("zorek.id", "Alice;alice@example.org\r\nBob;bob@example.org\r\n");
    keys_.setScript(script);
    askTo();
    askTo();
    // The cursor goes up 3 rows to Alice, "2" moves it down to Bob, Enter draws Bob once more, and
    // 2 rows down leave the menu below CANCEL. The second `askTo` adds nothing here.
    EXPECT_EQ(shown(), "To     :?\r\r\n" + kIdListFound +
                           "Select \"To :\" by Cursor or Pad(2,8)\r\nAlice\r\nBob\r\nCANCEL\r\n" +
                           up(3) + highlighted("Alice") + normal("Alice") + down(1) +
                           highlighted("Bob") + highlighted("Bob") + down(2));
    EXPECT_EQ(written(), "bob@example.orgbob@example.org");
  }
}

TEST_F(PromptedFieldsTest, CancelInTheIdMenuAsksAgain) {
  files_.addFile("zorek.id", "Alice;alice@example.org\r\nBob;bob@example.org\r\n");
  // From Alice, "22" passes Bob and stops on CANCEL. Enter there leaves the answer at "?", so the
  // rest of the script answers a second To.
  keys_.setScript("?\r22\rcarol@example.org\r");
  askTo();
  EXPECT_EQ(occurrences(shown(), "To     :"), 2u);
  const std::string menuEnd = highlighted("CANCEL") + highlighted("CANCEL") + down(1);
  EXPECT_NE(shown().find(menuEnd + "To     :carol@example.org\r\r\n"), std::string::npos)
      << printable(shown());
  EXPECT_EQ(written(), "carol@example.org");
}

// The hand-off file gave To and Subject: they are written whatever they hold, nothing is asked.
TEST_F(PromptedFieldsTest, PresetFieldsAskNothing) {
  // "?" is the telling value: typed, it would open the menu, but with `toKnown` set the loop is
  // never entered and it is written as it is.
  run().tables.answers.to.assign("?");
  run().tables.answers.toKnown = true;
  run().tables.answers.subject.clear();
  run().tables.answers.subjectKnown = true;
  keys_.setScript("");
  askTo();
  askSubject();
  EXPECT_EQ(shown(), "");
  // Key mode was never entered, so no question was put even silently.
  EXPECT_EQ(keys_.keyModeEntries(), 0);

  // No PostScript is preset, so this one is still asked. The output then holds the "?" of To,
  // nothing for the empty Subject, and this answer.
  keys_.setScript("still asked\r");
  askPostScript();
  EXPECT_EQ(shown(), "Please Input PostScript\r\n>still asked\r\r\n");
  EXPECT_EQ(written(), "?still asked");
}

TEST_F(PromptedFieldsTest, PostScriptIsAskedAtEveryCommand) {
  // Three answers for three calls, the last a bare Enter; unlike To and Subject, no flag stops the
  // question.
  keys_.setScript("first\rsecond\r\r");
  EXPECT_TRUE(askPostScript());
  EXPECT_TRUE(askPostScript());
  EXPECT_EQ(run().tables.answers.postScript.view(), "second");
  // An empty answer writes nothing and says so; the expander decides the line end.
  EXPECT_FALSE(askPostScript());
  EXPECT_EQ(shown(),
            "Please Input PostScript\r\n>first\r\r\nPlease Input PostScript\r\n>second\r\r\n"
            "Please Input PostScript\r\n>\r\r\n");
  EXPECT_EQ(written(), "firstsecond");
}

// Given on the command line, the answers are the first, second, ... `$E`'s, the last repeating;
// each shows one line where the question would be, and nothing is read.
TEST_F(PromptedFieldsTest, PostScriptsGivenAnswerEachCommandInTurn) {
  PresetAnswers& preset = run().tables.answers.preset;
  preset.postScripts[0].assign("first");
  preset.postScripts[1].assign("");
  preset.postScripts[2].assign("last");
  // The count, not the text, says how many are given, so the empty second one is an answer too.
  // The calls take entries 0, 1 and 2, and the fourth, past the end, gets "last" again.
  preset.postScriptCount = 3;
  keys_.setScript("");
  EXPECT_TRUE(askPostScript());
  // False because the text is empty, although it was given; the line "PostScript <= " is shown all
  // the same.
  EXPECT_FALSE(askPostScript());
  EXPECT_TRUE(askPostScript());
  EXPECT_TRUE(askPostScript());
  EXPECT_EQ(shown(),
            "PostScript <= first\r\nPostScript <= \r\nPostScript <= last\r\n"
            "PostScript <= last\r\n");
  EXPECT_EQ(written(), "firstlastlast");
  EXPECT_EQ(keys_.keyModeEntries(), 0);
}

TEST_F(PromptedFieldsTest, AnEmptyPostScriptGivenDropsTheLineEndAsTypedDoes) {
  PresetAnswers& preset = run().tables.answers.preset;
  // One answer is given and its text is left empty. It serves both `$E`s, and each opens its row,
  // so both rows lose their line end: "rest" runs straight into "next".
  preset.postScriptCount = 1;
  setRows({"$E", "$Erest", "next"});
  expandEnv();
  EXPECT_EQ(written(), "restnext\r\n");
}

// An empty answer to a `$E` that opens its row leaves no line end for that row.
TEST_F(PromptedFieldsTest, EmptyPostScriptAtTheRowStartDropsTheLineEnd) {
  // Only a `$E` at column 0 can drop the line end: "x$E" and " $E" keep theirs. Blanks are an
  // answer, so "  " keeps it as well. In "$E$E" the first command drops it and the second, at
  // column 2, does not bring it back.
  struct Case {
    std::vector<std::string> rows;
    const char* answers;
    const char* output;
  } cases[] = {
      {{"$E", "next"}, "\r", "next\r\n"},
      {{"$e", "next"}, "\r", "next\r\n"},
      {{"$E"}, "\r", ""},
      {{"$Erest", "next"}, "\r", "restnext\r\n"},
      {{"x$E", "next"}, "\r", "x\r\nnext\r\n"},
      {{" $E", "next"}, "\r", " \r\nnext\r\n"},
      {{"$E", "next"}, "  \r", "  \r\nnext\r\n"},
      {{"$E", "next"}, "ps\r", "ps\r\nnext\r\n"},
      {{"$E$E", "next"}, "\r\r", "next\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows[0] + " answered " + printable(c.answers));
    renewRun();
    resetConsoleInput();
    openOutput();
    setRows(c.rows);
    keys_.setScript(c.answers);
    expandEnv();
    EXPECT_EQ(written(), c.output);
  }
}

using PromptedFieldsDeathTest = PromptedFieldsTest;

// Ctrl-C ends the run with 255 in the middle of the answer: "ab" has been echoed, the line is
// closed, and "more" never shows.
TEST_F(PromptedFieldsDeathTest, CtrlCAtTheToQuestionIsABreak) {
  keys_.setScript("ab\x03more\r");
  Ending ending = runToEnd(files_, {}, [this] { askTo(); });
  EXPECT_EQ(ending.exitCode, 255);
  EXPECT_EQ(ending.console, "To     :ab\r\n");
}

TEST_F(PromptedFieldsDeathTest, EndOfInputAtTheSubjectQuestion) {
  // An empty script is a console with no input left. The run ends with 255 and a message rather
  // than taking an empty Subject.
  keys_.setScript("");
  Ending ending = runToEnd(files_, {}, [this] { askSubject(); });
  EXPECT_EQ(ending.exitCode, 255);
  EXPECT_EQ(ending.console, "Subject:\r\nConsole input ended\r\n");
}

}  // namespace
