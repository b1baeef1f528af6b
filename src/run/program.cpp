#include "base/arguments.h"
#include "base/environment.h"
#include "base/posix_file_system.h"
#include "base/run_end.h"
#include "console/posix_terminal.h"
#include "console/terminal.h"
#include "run/abort_run.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "run/staging.h"

namespace {

void saveBody() {
  discardScratchCopy();
  if (runState().outputWritten) restoreOutput();
}

void restoreTerminalMode() {
  terminal().restoreMode();
}

}  // namespace

void runProgram(int argc, char** argv, char** envp) {
  static PosixFileSystem files;
  static PosixTerminal keyboard;
  useFileSystem(files);
  useTerminal(keyboard);
  useEnvironment(envp);
  useArguments(argc, argv);
  setEndHooks(EndHooks{&saveBody, &restoreTerminalMode});
  keyboard.installBreakHandlers();
  runSequence();
}
