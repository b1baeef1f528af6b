#include "run/run_ending.h"

#include <cstdio>

#include "console/console.h"
#include "console/terminal.h"
#include "run/kept_copy.h"
#include "run/restore.h"
#include "run/run_state.h"

void endScreenAttributes(const CommandLine& commandLine, EndFlags& ending) {
  // A message written to the screen may have set one that the console knows nothing of; once
  // ended, only the console's own writes can set one again.
  bool messageToScreen = commandLine.count() == 2 && commandLine.argument(2).empty();
  bool messageOnScreen =
      messageToScreen && !ending.messageAttributesEnded && terminal().outputIsTerminal();
  console().endAttributesQuietly(messageOnScreen);
  ending.messageAttributesEnded = true;
}

void carryOutEnd(const RunEnd& end, RunState& run) {
  console().releaseCursor();
  terminal().restoreMode();
  // The last lines, and the shell's after the run, carry no colour.
  endScreenAttributes(run.commandLine, run.ending);
  // The restore's lines and the error line each stand on a line of their own.
  if (end.cause != EndCause::kChosen && !console().atLineStart()) {
    console().writeQuietly("\r\n");
  }
  // restoreOutput clears the flag first, so a failure inside it ends the run without a second
  // restore; that end then names the copy that holds the body.
  if (run.ending.outputCreated) restoreOutput(run.names, run.files, run.ending);
  settleKeptCopy(run.names, run.files, run.ending);
  if (end.cause == EndCause::kFailure) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", end.exitCode % 1000,
                  static_cast<unsigned>(end.place.module), static_cast<unsigned>(end.place.site));
    console().writeQuietly(line);
    console().writeQuietly("\r\n");
  }
}
