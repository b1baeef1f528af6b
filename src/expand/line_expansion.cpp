#include "expand/line_expansion.h"

#include "console/console.h"
#include "expand/command_table.h"
#include "expand/env_error.h"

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
  char message[32] = "command Error $";
  std::size_t length = std::string_view(message).size();
  letter.copy(message + length, letter.size());
  length += letter.size();
  reportEnvError(row.expansion.envName, row.lineNumber, std::string_view(message, length),
                 "  \x07");
  return false;
}

// `$C"text"`: shows the text on the console instead of writing it; `text` is what follows
// the C. The template is the user's own, as a shell script is: its escapes (a cleared screen, a
// cursor move, a colour) reach the terminal as they stand, and a colour it leaves on stays on:
// it may be meant for the question that follows.
bool showConsoleText(const RowExpansion& row, std::string_view text) {
  if (text.empty() || text[0] != '"') {
    return reportConsoleTextError(row, "<$C>command ('\"') not found\x07");
  }
  // The text up to the closing quote goes to the console in one piece; without a closing quote
  // it is all shown, then the report.
  std::string_view rest = text.substr(1);
  std::size_t quote = rest.find('"');
  if (quote == std::string_view::npos) {
    console().writeAsItStands(rest);
    return reportConsoleTextError(row, "<$C>command end ('\"') not found \x07");
  }
  console().writeLineAsItStands(rest.substr(0, quote));
  return true;
}

bool expandRow(RowExpansion& row, std::string_view text) {
  TextWriter& output = row.expansion.output;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == ';') {
      // A comment: the rest of the row goes, and a row that is all comment leaves no line.
      if (at == 0) row.keepsLineEnd = false;
      return true;
    }
    if (c != '$') {
      output.writeChar(c);
      continue;
    }
    if (++at == text.size()) return reportUnknownCommand(row, {});
    char letter = text[at];
    if (letter == 'C' || letter == 'c') {
      // The console text takes the rest of the row and its line end with it.
      row.keepsLineEnd = false;
      return showConsoleText(row, text.substr(at + 1));
    }
    switch (runCommand(letter, row.expansion)) {
      case CommandResult::kDone:
        break;
      case CommandResult::kEmptyPostScript:
        // `$E` alone at the start of a row with no answer leaves no empty line behind.
        if (at == 1) row.keepsLineEnd = false;
        break;
      case CommandResult::kNoSuchCommand:
        return reportUnknownCommand(row, std::string_view(&letter, 1));
      case CommandResult::kFailed:
        return false;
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
