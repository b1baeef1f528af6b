#pragma once

#include "base/file_system.h"
#include "console/terminal.h"
#include "run/run_state.h"

// What a run works through. The program passes the real files and terminal, the unit-test
// fixtures and the fuzz harness pass fakes; all three wire a run this one way.
struct RunWiring {
  FileSystem& files;
  Terminal& terminal;
  const char* const* environment = nullptr;  // NAME=value entries, ending in a null
};

// Puts every piece of process-wide state back to its start (resetProcessState), then installs
// the pieces, and the end of `run` (run_ending.h), which must outlive the run. The terminal
// installed drops a size change it noted before (Terminal::forgetResize).
void wireRun(const RunWiring& wiring, RunState& run);

// The process-wide state, all as at the start: the console and its input, the character-set
// conversion, the run's end and the break state. The doors to the files and the terminal are
// set anew by wireRun; the exit function (run_end.h) stays as a harness set it.
void resetProcessState();
