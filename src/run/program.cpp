#include "run/program.h"

#include <cerrno>
#include <memory>

#include "base/diagnostic.h"
#include "base/file_status.h"
#include "base/posix_file_system.h"
#include "base/run_end.h"
#include "console/posix_terminal.h"
#include "run/run_sequence.h"
#include "run/wiring.h"

namespace {

// A closed standard output ends the run before it opens anything, with the line a write there
// gives (as for --help): like other tools that write there, zorek takes `>&-` for a mistake,
// since the run would go on and end without a word of what it did; `>/dev/null` discards.
// Where /dev/null itself could not be opened onto a closed stream, the run stops too, as a
// file it opened would take that stream's number.
void endOnClosedStreams(const FileSystem::StandardStreams& streams) {
  if (!streams.nullDevice.ok()) {
    noteFileFailure("/dev/null", streams.nullDevice);
    endRun(1);
  }
  if (streams.outputWasClosed) {
    noteFileFailure("standard output", statusFromErrno(EBADF, IoDirection::kWrite));
    endRun(1);
  }
}

}  // namespace

void runProgram(int argc, char** argv, char** envp) {
  // None of these is ever destroyed: the run ends the process from inside runSequence.
  PosixFileSystem files;
  FileSystem::StandardStreams streams = files.openClosedStandardStreams();
  PosixTerminal terminal;
  // The record holds the run's buffers, allocated once, so a small stack limit never meets them.
  std::unique_ptr<RunState> run(new RunState);
  run->commandLine = CommandLine(argc, argv);
  wireRun(RunWiring{files, terminal, envp}, *run);
  endOnClosedStreams(streams);
  files.failWritesInsteadOfSignals();
  terminal.installBreakHandlers();
  terminal.installResizeHandler();
  terminal.installJobControlHandlers();
  runSequence(*run);
}
