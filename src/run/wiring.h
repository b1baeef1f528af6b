#pragma once

#include "base/file_system.h"
#include "console/terminal.h"

// What a run works through. The program passes the real files and terminal, the unit-test
// fixtures and the fuzz harness pass fakes; all three wire a run this one way.
struct RunWiring {
  FileSystem& files;
  Terminal& terminal;
  const char* const* environment = nullptr;  // NAME=value entries, ending in a null
  int argumentCount = 0;                     // as main gets them, the program name first
  const char* const* arguments = nullptr;
};

// Puts every piece of process-wide state back to its start (resetRun), then installs the
// pieces and the run's end (run_ending.h).
void wireRun(const RunWiring& wiring);

// The run record, the console, console input, the end and break state, all as at the start.
void resetRun();
