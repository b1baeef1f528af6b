#include "run/wiring.h"

#include "base/arguments.h"
#include "base/break_flag.h"
#include "base/environment.h"
#include "base/run_end.h"
#include "console/console.h"
#include "console/console_input.h"
#include "run/run_ending.h"
#include "run/run_state.h"

void resetRun() {
  resetRunState();
  resetConsoleInput();
  console() = Console();
  resetRunEnd();
  resetBreaks();
}

void wireRun(const RunWiring& wiring) {
  resetRun();
  useFileSystem(wiring.files);
  useTerminal(wiring.terminal);
  useEnvironment(wiring.environment);
  useArguments(wiring.argumentCount, wiring.arguments);
  setEndHandler(&carryOutEnd);
}
