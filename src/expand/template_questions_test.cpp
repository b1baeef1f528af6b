/*
 * Checks which questions are foretold for a template, at which rows, and in what words.
 * `questionsOf` builds the table and the presets, runs the check and shortens each note to its row
 * and question, so that most tests compare short lists; the last test compares the full wording.
 */
#include "expand/template_questions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recorded_findings.h"

namespace {

using Lines = std::vector<std::string>;

// Null means not given; "" means given but empty, which still keeps the question from being asked.
struct Given {
  const char* to = nullptr;
  const char* subject = nullptr;
  const char* postScript = nullptr;
};

// The questions told, each as "LINE:WHAT" ("3:PostScript"), and their count checked against them.
Lines questionsOf(const Lines& rows, Given given = {}) {
  EnvTable env;
  // `rowCount` is not checked against the table's size, so a test may pass at most `kEnvRows`
  // rows.
  for (const std::string& row : rows) env.rows[env.rowCount++].assign(row);
  PresetAnswers preset;
  if (given.to != nullptr) {
    preset.toGiven = true;
    preset.to.assign(given.to);
  }
  if (given.subject != nullptr) {
    preset.subjectGiven = true;
    preset.subject.assign(given.subject);
  }
  if (given.postScript != nullptr)
    preset.postScripts[preset.postScriptCount++].assign(given.postScript);
  RecordedFindings findings;
  std::size_t told = tellTemplateQuestions(env, "t.env", preset, findings);
  EXPECT_EQ(told, findings.lines.size());
  Lines shortly;
  for (const std::string& line : findings.lines) {
    // "t.env:3: question: PostScript, at this $E (...)"
    std::size_t colon = line.find(':', 6);
    // The name "t.env:" takes 6 bytes, so the search for the colon after the row number starts
    // there; "question: " takes 10. The name of the question runs up to the comma.
    std::size_t what = line.find("question: ") + 10;
    shortly.push_back(line.substr(6, colon - 6) + ":" +
                      line.substr(what, line.find(',', what) - what));
  }
  return shortly;
}

TEST(TemplateQuestionsTest, ToAndSubjectAtTheirFirstCommandThePostScriptAtEach) {
  // Row 4 repeats both commands and adds nothing, while row 6 is told twice for its two `$E`s.
  // Small letters count the same.
  EXPECT_EQ(questionsOf({"plain", "To: $@", "Subject: $s", "$@ $S again", "$e", "a $E and $E"}),
            (Lines{"2:To", "3:Subject", "5:PostScript", "6:PostScript", "6:PostScript"}));
}

TEST(TemplateQuestionsTest, CommandsThatAreNeverRunAskNothing) {
  // In "$$@" the pair is one command and the "@" after it plain text. "$ " is an unknown command,
  // and the last "$" of row 5 has no letter at all. The `$E` in row 6 shows that the silent rows
  // are still counted.
  EXPECT_EQ(questionsOf({
                "; $@ in a comment row",
                "text; $S after a comment",
                "$C\"$E is shown, not run\" $@",
                "$$@ and $$S and $$E are text",
                "$Q $ unknown, and a $ ending the row: $",
                "$E",
            }),
            Lines{"6:PostScript"});
}

TEST(TemplateQuestionsTest, WhatIsGivenIsNotAsked) {
  const Lines rows = {"$@", "$S", "$E", "$E"};
  EXPECT_EQ(questionsOf(rows, {.to = "ann"}), (Lines{"2:Subject", "3:PostScript", "4:PostScript"}));
  EXPECT_EQ(questionsOf(rows, {.subject = ""}), (Lines{"1:To", "3:PostScript", "4:PostScript"}));
  // One PostScript given stands for every $E after it.
  EXPECT_EQ(questionsOf(rows, {.postScript = "ps"}), (Lines{"1:To", "2:Subject"}));
  EXPECT_EQ(questionsOf(rows, {.to = "ann", .subject = "hi", .postScript = ""}), Lines{});
}

TEST(TemplateQuestionsTest, TheLinesSayWhatAnswersEach) {
  EnvTable env;
  // All three commands share a row, so the notes also show the order within it, from left to
  // right.
  env.rows[env.rowCount++].assign("$@$S$E");
  PresetAnswers preset;
  RecordedFindings findings;
  tellTemplateQuestions(env, "t.env", preset, findings);
  EXPECT_EQ(findings.lines,
            (Lines{"t.env:1: question: To, at its first $@ (--to answers it, as a zorek.cmd in "
                   "the current directory would)",
                   "t.env:1: question: Subject, at its first $S (--subject answers it, as a "
                   "zorek.cmd in the current directory would)",
                   "t.env:1: question: PostScript, at this $E (--postscript answers it)"}));
}

}  // namespace
