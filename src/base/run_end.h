#pragma once

#include "base/place_codes.h"

// The ways a run ends. Each writes out pending console text and puts the terminal back first.
struct EndHooks {
  // Removes a half-made temp copy, and writes the temp copy back over the output when the
  // expansion is under way.
  void (*saveBody)() = nullptr;
  void (*restoreTerminal)() = nullptr;
};
void setEndHooks(const EndHooks& hooks);

// A normal end: 0 after success, 1 after a failure the program reported.
[[noreturn]] void endRun(int exitCode);
// A failure that the caller does not test: "Runtime error NNN at MMMM:SSSS." and that exit code.
[[noreturn]] void fatalError(int errorNumber, Place place);
// Ctrl-C or a terminating signal: exit code 255, the output restored first when it was written.
[[noreturn]] void endByBreak();

// What ends the process; std::exit unless a test harness puts something in its place that
// does not return either. Also clears the ending state, so a harness can run again.
using ExitFunction = void (*)(int exitCode);
void setExitFunction(ExitFunction exitFunction);
