#include "expand/line_expansion.h"

#include "base/console.h"
#include "base/number_text.h"
#include "expand/command_table.h"
#include "expand/env_table.h"
#include "run/abort_run.h"
#include "run/run_state.h"

namespace {

[[noreturn]] void reportConsoleTextError(std::string_view message) {
  console().writeLineEnd();
  reportEnvError(message);
  abortRun();
}

// `$C"text"`: shows the text on the console instead of writing it. On entry the column is at
// the C; it is left at the closing quote.
void showConsoleText(const BoundedString<kEnvRowWidth>& row) {
  RunState& run = runState();
  auto length = static_cast<std::int16_t>(row.size());
  ++run.column;
  if (run.column > length || row[static_cast<std::size_t>(run.column - 1)] != '"') {
    reportConsoleTextError("<$C>command ('\"') not found\x07");
  }
  ++run.column;
  // The text up to the closing quote goes to the console in one piece; without a closing quote
  // it is all shown, then the report.
  std::string_view rest = row.view().substr(static_cast<std::size_t>(run.column - 1));
  std::size_t quote = rest.find('"');
  if (quote == std::string_view::npos) {
    console().write(rest);
    reportConsoleTextError("<$C>command end ('\"') not found \x07");
  }
  console().writeLine(rest.substr(0, quote));
  run.column = static_cast<std::int16_t>(run.column + static_cast<std::int16_t>(quote));
}

void expandRow(const BoundedString<kEnvRowWidth>& row) {
  RunState& run = runState();
  auto length = static_cast<std::int16_t>(row.size());
  if (length == 0) return;
  run.column = 1;
  for (;;) {
    char c = row[static_cast<std::size_t>(run.column - 1)];
    if (c == ';') {
      if (run.column == 1) run.lineEnd.clear();
      run.column = length;
    } else if (c == '$') {
      ++run.column;
      if (run.column > length) reportMissingCommandLetter();
      char letter = row[static_cast<std::size_t>(run.column - 1)];
      if (letter == 'C' || letter == 'c') {
        showConsoleText(row);
        run.column = length;
        run.lineEnd.clear();
      } else {
        runCommand(letter);
      }
    } else {
      run.outputWriter.writeChar(c);
    }
    if (run.column == length) return;
    ++run.column;
  }
}

}  // namespace

void reportEnvError(std::string_view message, std::string_view more) {
  RunState& run = runState();
  PathText line(run.envName.view());
  line.append("(");
  line.append(NumberText(run.lineIndex + 1).view());
  line.append(")  ");
  line.append(message);
  console().writeLine(line.view(), more);
}

void expandEnv() {
  RunState& run = runState();
  const std::int16_t lastRow = run.envLineCount;
  for (run.lineIndex = 0; run.lineIndex < lastRow; ++run.lineIndex) {
    run.lineEnd.assign("\r\n");
    expandRow(envTable().rows[run.lineIndex]);
    run.outputWriter.write(run.lineEnd.view());
  }
}
