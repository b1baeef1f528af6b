#include "expand/prompted_fields.h"

#include "base/console.h"
#include "console/console_input.h"
#include "console/menu.h"
#include "run/run_state.h"
#include "sidefiles/select_lists.h"
#include "sidefiles/select_table.h"

void askTo() {
  RunState& run = runState();
  if (!run.toKnown) {
    run.toText.assign("?");
    while (run.toText.equals("?")) {
      console().write("To     :");
      readLine(run.toText);
      console().writeLineEnd();
      // "?" opens the address menu; a missing or empty list, or CANCEL, leaves "?" and the
      // question comes again.
      if (run.toText.equals("?")) {
        std::int16_t count = readIdList();
        if (count != 0) {
          std::int16_t row = selectId(count);
          run.toText.assign(selectTable().rows[row].value.view());
        }
      }
    }
    run.toKnown = true;
  }
  run.outputWriter.write(run.toText.view());
}

void askSubject() {
  RunState& run = runState();
  if (!run.subjectKnown) {
    console().write("Subject:");
    readLine(run.subjectText);
    console().writeLineEnd();
    run.subjectKnown = true;
  }
  run.outputWriter.write(run.subjectText.view());
}

void askPostScript() {
  RunState& run = runState();
  console().writeLine("Please Input PostScript");
  console().write(">");
  readLine(run.postScript);
  console().writeLineEnd();
  if (!run.postScript.empty()) {
    run.outputWriter.write(run.postScript.view());
  } else if (run.column == 2) {
    // `$E` alone at the start of a row with no answer leaves no empty line behind.
    run.lineEnd.clear();
  }
}
