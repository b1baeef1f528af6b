#include "run/wiring.h"

#include "base/break_flag.h"
#include "base/environment.h"
#include "base/pending_output.h"
#include "base/run_end.h"
#include "console/charset.h"
#include "console/console.h"
#include "console/console_input.h"
#include "run/run_ending.h"

namespace {

void endTheRun(const RunEnd& end, void* run) {
  carryOutEnd(end, *static_cast<RunState*>(run));
}

void writeConsoleOutput() {
  console().flush();
}

}  // namespace

void resetProcessState() {
  resetConsoleInput();
  console() = Console();
  stopCharsetConversion();
  resetRunEnd();
  resetBreaks();
  setPendingOutputWriter(nullptr);
}

void wireRun(const RunWiring& wiring, RunState& run) {
  resetProcessState();
  useFileSystem(wiring.files);
  // What the last run read of its directories is not this run's to trust.
  wiring.files.forgetListings();
  useTerminal(wiring.terminal);
  // The terminal's own notes outlive a run too; a size change from before it is no redraw's.
  wiring.terminal.forgetResize();
  useEnvironment(wiring.environment);
  setEndHandler(&endTheRun, &run);
  setPendingOutputWriter(&writeConsoleOutput);
}
