#pragma once

#include "base/place_codes.h"

// The only ways a run ends; none returns. Each hands the end to the one handler the program's
// wiring installs (run/run_ending.cpp), which puts the terminal back, decides whether the body
// goes back and writes the last lines; then the process ends with the exit code.
enum class EndCause {
  kChosen,   // the program's own end: 0 after success, 1 after a failure it reported
  kFailure,  // a failure no caller tests: "Runtime error NNN at MMMM:SSSS."
  kBreak,    // Ctrl-C, a terminating signal, the end of console input: 255
};
struct RunEnd {
  EndCause cause = EndCause::kChosen;
  int exitCode = 0;
  Place place{};  // where a failure happened
};
// The handler gets back the `context` it was installed with: the run whose end it carries out.
using EndHandler = void (*)(const RunEnd& end, void* context);
void setEndHandler(EndHandler handler, void* context);

[[noreturn]] void endRun(int exitCode);
[[noreturn]] void fatalError(int errorNumber, Place place);
[[noreturn]] void endByBreak();

// True once an end has begun: a break noted meanwhile ends nothing any more.
bool runEnding();

// What ends the process; std::exit unless a test harness puts something in its place that
// does not return either.
using ExitFunction = void (*)(int exitCode);
void setExitFunction(ExitFunction exitFunction);
// Back to a run that has not begun to end, with no handler, for a harness that runs again in
// the same process; the exit function stays.
void resetRunEnd();
