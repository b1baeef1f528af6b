#include "run/program.h"

#include "base/posix_file_system.h"
#include "console/posix_terminal.h"
#include "run/run_sequence.h"
#include "run/wiring.h"

void runProgram(int argc, char** argv, char** envp) {
  static PosixFileSystem files;
  static PosixTerminal keyboard;
  wireRun(RunWiring{files, keyboard, envp, argc, argv});
  keyboard.installBreakHandlers();
  keyboard.installResizeHandler();
  runSequence();
}
