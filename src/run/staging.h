#pragma once

#include "run/run_state.h"

// Rejects a missing argument and an input that names the temp file.
bool checkArguments(const RunState& run);
// Sets the input and output names from the command line and opens the input.
bool openInput(RunState& run);
// Copies the input to this run's kept copy and the temp path (with the note when the output is
// the input), then opens the copy as text for `$I`; false after the failure's message.
bool stageInput(RunState& run);
