#pragma once

#include "run/run_state.h"

// The whole run, from the banner to the exit code, over the run's record; does not return. The
// order of its steps, and which failure ends the run where, is all in run_sequence.cpp.
[[noreturn]] void runSequence(RunState& run);
