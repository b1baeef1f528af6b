#pragma once

#include "base/run_end.h"
#include "run/run_state.h"

// The one place that carries out every end of the run (installed by wireRun with the run's
// record): the console leaves a menu's list, the terminal gets its mode back, a half-made temp
// copy goes, and the body goes back over the output whenever the output has been created and
// is not yet whole, whatever the cause. A failure then gets its "Runtime error" line. It reads
// and settles every part of the record but the lent tables.
void carryOutEnd(const RunEnd& end, RunState& run);

// Ends the screen's attributes before the run's last lines: the console's own, and whatever a
// message written to the terminal itself (an empty output name) may have left on.
void endScreenAttributes(const CommandLine& commandLine, EndFlags& ending);
