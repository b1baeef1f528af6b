#pragma once

#include "run/run_state.h"

// Opens the input named in the record (file_arguments.h); rewritten in place, it must be a plain
// file. False after the refusal's message.
bool openInput(RunState& run);
// Copies the input to this run's kept copy and the temp path (with the note when the output is
// the input), then opens the copy as text for `$I`; false after the failure's message.
bool stageInput(RunState& run);
