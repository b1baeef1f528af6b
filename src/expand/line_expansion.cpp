#include "expand/line_expansion.h"

#include "console/console.h"
#include "expand/command_table.h"
#include "expand/env_error.h"
#include "expand/template_row.h"

namespace {

// One row being expanded: where its line is, and whether its line end is still to be written.
struct RowExpansion {
  Expansion& expansion;
  std::size_t lineNumber;
  bool keepsLineEnd = true;
};

bool reportConsoleTextError(const RowExpansion& row, std::string_view message) {
  console().writeLineEnd();
  reportEnvError(row.expansion.envName, row.lineNumber, message);
  return false;
}

bool reportUnknownCommand(const RowExpansion& row, std::string_view letter) {
  UnknownCommandText message(letter);
  reportEnvError(row.expansion.envName, row.lineNumber, message.view(), "  \x07");
  return false;
}

// `$` and its letter; false after a report.
bool runRowCommand(RowExpansion& row, const RowPiece& piece) {
  if (piece.text.empty()) return reportUnknownCommand(row, {});
  switch (runCommand(piece.text[0], row.expansion)) {
    case CommandResult::kDone:
      return true;
    case CommandResult::kEmptyPostScript:
      // `$E` alone at the start of a row with no answer leaves no empty line behind.
      if (piece.column == 0) row.keepsLineEnd = false;
      return true;
    case CommandResult::kNoSuchCommand:
      return reportUnknownCommand(row, piece.text);
    case CommandResult::kFailed:
      return false;
  }
  return false;
}

// `$C"text"`: shows the text on the console instead of writing it; `afterC` is what follows
// the C. The template is the user's own, as a shell script is: its escapes (a cleared screen, a
// cursor move, a colour) reach the terminal as they stand, and a colour it leaves on stays on:
// it may be meant for the question that follows.
bool showConsoleText(const RowExpansion& row, std::string_view afterC) {
  ConsoleText text = readConsoleText(afterC);
  switch (text.shape) {
    case ConsoleText::Shape::kOpeningQuoteMissing:
      return reportConsoleTextError(row, kNoOpeningQuote);
    case ConsoleText::Shape::kClosingQuoteMissing:
      // Without a closing quote the text is all shown, then the report.
      console().writeAsItStands(text.shown);
      return reportConsoleTextError(row, kNoClosingQuote);
    case ConsoleText::Shape::kShown:
      break;
  }
  console().writeLineAsItStands(text.shown);
  return true;
}

bool expandRow(RowExpansion& row, std::string_view text) {
  TextWriter& output = row.expansion.output;
  RowScanner scanner(text);
  for (RowPiece piece = scanner.next(); piece.kind != RowPiece::Kind::kEnd;
       piece = scanner.next()) {
    switch (piece.kind) {
      case RowPiece::Kind::kText:
        output.write(piece.text);
        break;
      case RowPiece::Kind::kComment:
        // A row that is all comment leaves no line.
        if (piece.column == 0) row.keepsLineEnd = false;
        return true;
      case RowPiece::Kind::kConsoleText:
        // The console text takes the rest of the row and its line end with it.
        row.keepsLineEnd = false;
        return showConsoleText(row, piece.text);
      case RowPiece::Kind::kCommand:
        if (!runRowCommand(row, piece)) return false;
        break;
      case RowPiece::Kind::kEnd:
        break;
    }
  }
  return true;
}

}  // namespace

bool expandEnv(Expansion& expansion) {
  for (std::size_t index = 0; index < expansion.env.rowCount; ++index) {
    RowExpansion row{expansion, index + 1};
    if (!expandRow(row, expansion.env.rows[index].view())) return false;
    if (row.keepsLineEnd) expansion.output.writeLineEnd();
  }
  return true;
}
