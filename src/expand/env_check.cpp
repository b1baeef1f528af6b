/*
 * Checks a template without running it, turning what is wrong into errors and warnings in the
 * caller's findings. The file is opened and loaded into a table, then each row is scanned into
 * pieces, and commands and console texts are judged by their own helpers. A file that cannot be
 * loaded ends the check early with one error, while a bad row never stops the rows after it. What
 * the caller needs beyond the findings gathers in one EnvCheck, handed down by reference.
 */
#include "expand/env_check.h"

#include "base/error_numbers.h"
#include "base/place_codes.h"
#include "base/text_file.h"
#include "console/screen_attributes.h"
#include "expand/command_table.h"
#include "expand/env_error.h"
#include "expand/env_loader.h"
#include "expand/template_questions.h"
#include "expand/template_row.h"
#include "sidefiles/side_file.h"

namespace {

// Holds a view and references only, so it must not outlive the call that checks its row.
struct RowCheck {
  std::string_view envName;
  std::size_t lineNumber;
  SetupFindings& findings;
  EnvCheck& result;
};

void checkCommand(const RowCheck& row, std::string_view letter) {
  // An empty letter is a `$` that ends its row; it has to be ruled out before letter[0] is read.
  if (!letter.empty() && isCommand(letter[0])) {
    // Only ever set, so a single `$B` in any row is enough.
    if (letter[0] == 'B' || letter[0] == 'b') row.result.usesBid = true;
    return;
  }
  UnknownCommandText message(letter);
  // The reason is a temporary that ends with this statement, so its view is good only during the
  // call.
  row.findings.error(row.envName, row.lineNumber, {envErrorReason(message.view()).view()});
}

void checkConsoleText(const RowCheck& row, std::string_view afterC) {
  ConsoleText text = readConsoleText(afterC);
  switch (text.shape) {
    case ConsoleText::Shape::kOpeningQuoteMissing:
      row.findings.error(row.envName, row.lineNumber, {envErrorReason(kNoOpeningQuote).view()});
      return;
    case ConsoleText::Shape::kClosingQuoteMissing:
      row.findings.error(row.envName, row.lineNumber, {envErrorReason(kNoClosingQuote).view()});
      return;
    case ConsoleText::Shape::kShown:
      break;
  }
  // Reached only with both quotes found; a text with a quote missing gets its error and no colour
  // warning.
  if (leavesAttributesOn(text.shown)) {
    row.findings.warning(row.envName, row.lineNumber,
                         {"the $C text leaves a colour on; it is ended at the line's end "
                          "(end it with ESC [ 0 m)"});
  }
}

void checkRow(const RowCheck& row, std::string_view text) {
  RowScanner scanner(text);
  for (RowPiece piece = scanner.next(); piece.kind != RowPiece::Kind::kEnd;
       piece = scanner.next()) {
    switch (piece.kind) {
      case RowPiece::Kind::kComment:
        // A ';' in column 0 makes the whole row a comment, which is no surprise and gets no
        // warning.
        if (piece.column > 0) {
          row.findings.warning(row.envName, row.lineNumber,
                               {"';' ends the text here, the rest of the line is a comment "
                                "(write $; for a ';' in the message)"});
        }
        // Ends the row's check, so a bad command behind the ';' is not reported.
        return;
      case RowPiece::Kind::kConsoleText:
        checkConsoleText(row, piece.text);
        return;
      case RowPiece::Kind::kCommand:
        checkCommand(row, piece.text);
        // Leaves the switch but not the loop: "Hi $Q and $" gives two errors for one row.
        break;
      case RowPiece::Kind::kText:
      case RowPiece::Kind::kEnd:
        break;
    }
  }
}

}  // namespace

void checkEnvRows(const EnvTable& env, std::string_view envName, SetupFindings& findings,
                  EnvCheck& result) {
  for (std::size_t index = 0; index < env.rowCount; ++index) {
    // The loader stores empty lines as rows too, so index + 1 is the line number in the file.
    checkRow(RowCheck{envName, index + 1, findings, result}, env.rows[index].view());
  }
}

EnvCheck checkEnvFile(const PathText& envName, SetupFindings& findings,
                      const PresetAnswers* answersGiven) {
  EnvCheck result;
  // An empty name reads the template from standard input, as a form without a path does.
  std::string_view name = envName.empty() ? std::string_view("standard input") : envName.view();
  // The search may respell this copy to match the disk; messages keep the name as it was given.
  PathText path = envName;
  fileSystem().findIgnoringCase(path);
  std::string_view refused = followLinksAsARunWould(path);
  if (!refused.empty()) {
    // Line number 0 marks a finding about the file as a whole, told without a line.
    findings.error(name, 0, {refused});
    return result;
  }
  BufferedTextReader<4096> reader(module::kEnvLoader);
  FileStatus status = reader.openRegularEntryBounded(path);
  // Taken before the general failure below, so that a directory is named as such.
  if (status == FileSystem::kNotRegularFile) {
    bool directory = fileSystem().isDirectory(path);
    findings.error(name, 0, {directory ? "is a directory" : "is not a regular file"});
    return result;
  }
  if (!status.ok()) {
    findings.failure(name, 0, "cannot be opened", status);
    return result;
  }
  EnvTable env;
  // A template of more than 80 lines still has its first 80 read: their errors are told too,
  // so that one check shows everything there is to mend.
  bool whole = readEnvRows(reader, env);
  // Returns before `read` is set, so an empty template counts as not read.
  if (env.rowCount == 0) {
    findings.error(name, 0, {"holds no template lines"});
    return result;
  }
  result.read = true;
  checkEnvRows(env, name, findings, result);
  if (!whole) findings.error(name, kEnvRows + 1, {envErrorReason(kEnvTooLong).view()});
  // With no answers given, `questions` stays 0 even if the template would ask some.
  if (answersGiven != nullptr) {
    result.questions = tellTemplateQuestions(env, name, *answersGiven, findings);
  }
  return result;
}
