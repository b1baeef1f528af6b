#include "run/program.h"

#include <clocale>

#include "base/posix_file_system.h"
#include "console/posix_terminal.h"
#include "run/run_sequence.h"
#include "run/wiring.h"

void runProgram(int argc, char** argv, char** envp) {
  static PosixFileSystem files;
  static PosixTerminal keyboard;
  // The screen's character set, for cutting menu labels by display columns.
  std::setlocale(LC_CTYPE, "");
  wireRun(RunWiring{files, keyboard, envp, argc, argv});
  keyboard.installBreakHandlers();
  keyboard.installResizeHandler();
  runSequence();
}
