#pragma once

#include "run/run_state.h"

// Writes the run's copy of the body (`files.stagedCopy`) back over the output file, so it holds
// the input again, and clears `ending.outputCreated` first (and `ending.bodyAway` once the body
// is home). Only the run's end (run_ending.cpp) calls it, once, when the output was created and
// is not yet whole.
void restoreOutput(const RunNames& names, BodyFiles& files, EndFlags& ending);
