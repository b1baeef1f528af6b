#include "run/program.h"

#include "base/posix_file_system.h"
#include "base/run_end.h"
#include "console/charset.h"
#include "console/posix_terminal.h"
#include "run/run_sequence.h"
#include "run/wiring.h"

void runProgram(int argc, char** argv, char** envp) {
  static PosixFileSystem files;
  static PosixTerminal keyboard;
  wireRun(RunWiring{files, keyboard, envp, argc, argv});
  keyboard.installBreakHandlers();
  keyboard.installResizeHandler();
  // A setup set that cannot be converted would put typed answers in another set than the
  // message around them.
  if (!startSetupCharacterSet()) endRun(1);
  runSequence();
}
