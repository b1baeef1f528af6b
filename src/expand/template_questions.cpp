/*
 * Foretells, without running the template, which questions a run would ask. Each row goes through
 * the same `RowScanner` the expander uses, and each command found is weighed against the preset
 * answers and what was told earlier. `QuestionsTold` carries that memory and the count from row to
 * row.
 */
#include "expand/template_questions.h"

#include "base/letter_case.h"
#include "expand/template_row.h"

namespace {

// Closes the parenthesis opened in the To and Subject notes. The PostScript note does without it,
// as a hand-off file does not answer that one.
constexpr std::string_view kHandOffToo = " a zorek.cmd in the current directory would)";

struct QuestionsTold {
  std::string_view envName;
  const PresetAnswers& preset;
  SetupFindings& findings;
  bool toAsked = false;
  bool subjectAsked = false;
  std::size_t count = 0;
};

void tellCommand(QuestionsTold& told, std::size_t lineNumber, char letter) {
  switch (upperCaseByte(letter)) {
    case '@':
      if (told.preset.toGiven || told.toAsked) return;
      told.toAsked = true;
      told.findings.note(told.envName, lineNumber,
                         {"question: To, at its first $@ (--to answers it, as", kHandOffToo});
      break;
    case 'S':
      if (told.preset.subjectGiven || told.subjectAsked) return;
      told.subjectAsked = true;
      told.findings.note(
          told.envName, lineNumber,
          {"question: Subject, at its first $S (--subject answers it, as", kHandOffToo});
      break;
    case 'E':
      // No flag here, unlike To and Subject: "$E and $E" in one row makes two notes.
      if (told.preset.postScriptCount > 0) return;
      told.findings.note(told.envName, lineNumber,
                         {"question: PostScript, at this $E (--postscript answers it)"});
      break;
    default:
      return;
  }
  // Reached only after a note, since the other paths return early; the count therefore equals the
  // notes made.
  ++told.count;
}

void tellRow(QuestionsTold& told, std::size_t lineNumber, std::string_view text) {
  RowScanner scanner(text);
  for (RowPiece piece = scanner.next(); piece.kind != RowPiece::Kind::kEnd;
       piece = scanner.next()) {
    // A comment and a `$C` take the rest of the row; only commands ask.
    if (piece.kind == RowPiece::Kind::kCommand && !piece.text.empty()) {
      tellCommand(told, lineNumber, piece.text[0]);
    }
  }
}

}  // namespace

std::size_t tellTemplateQuestions(const EnvTable& env, std::string_view envName,
                                  const PresetAnswers& preset, SetupFindings& findings) {
  QuestionsTold told{envName, preset, findings};
  for (std::size_t index = 0; index < env.rowCount; ++index) {
    // Rows are numbered from 1, as in the expander's error reports.
    tellRow(told, index + 1, env.rows[index].view());
  }
  return told.count;
}
