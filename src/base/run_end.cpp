#include "base/run_end.h"

#include <cstdlib>

#include "base/pending_output.h"

namespace {

EndHandler endHandler = nullptr;
void* endContext = nullptr;
ExitFunction exitFunction = nullptr;
bool ending = false;

[[noreturn]] void finish(const RunEnd& end) {
  ending = true;
  // A failure inside the handler (during the restore, say) comes back here and ends the run
  // with its own code; the handler sees that the body is no longer owed.
  if (endHandler != nullptr) endHandler(end, endContext);
  writePendingOutput();
  if (exitFunction != nullptr) exitFunction(end.exitCode);
  std::exit(end.exitCode);
}

}  // namespace

void setEndHandler(EndHandler handler, void* context) {
  endHandler = handler;
  endContext = context;
}

void setExitFunction(ExitFunction function) {
  exitFunction = function;
}

void resetRunEnd() {
  ending = false;
  endHandler = nullptr;
  endContext = nullptr;
}

bool runEnding() {
  return ending;
}

void endRun(int exitCode) {
  finish(RunEnd{EndCause::kChosen, exitCode, {}});
}

void fatalError(int errorNumber, Place place) {
  finish(RunEnd{EndCause::kFailure, errorNumber, place});
}

void endByBreak() {
  finish(RunEnd{EndCause::kBreak, 255, {}});
}
