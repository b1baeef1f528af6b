#include "run/program.h"

#include <memory>

#include "base/posix_file_system.h"
#include "console/posix_terminal.h"
#include "run/run_sequence.h"
#include "run/wiring.h"

void runProgram(int argc, char** argv, char** envp) {
  // None of these is ever destroyed: the run ends the process from inside runSequence.
  PosixFileSystem files;
  PosixTerminal terminal;
  // The record holds the run's buffers, allocated once, so a small stack limit never meets them.
  std::unique_ptr<RunState> run(new RunState);
  run->commandLine = CommandLine(argc, argv);
  wireRun(RunWiring{files, terminal, envp}, *run);
  terminal.installBreakHandlers();
  terminal.installResizeHandler();
  terminal.installJobControlHandlers();
  runSequence(*run);
}
