#pragma once

#include "base/byte_file.h"
#include "base/path_text.h"
#include "base/system_clock.h"
#include "base/text_file.h"
#include "expand/env_table.h"
#include "expand/expansion.h"
#include "run/command_line.h"
#include "sidefiles/answers.h"
#include "sidefiles/select_table.h"

// Sizes of the run's file buffers: large enough that a body of any size streams at disk speed.
constexpr std::size_t kCopyBufferSize = 128 * 1024;
constexpr std::size_t kStreamBufferSize = 128 * 1024;

// What the run owns: the names and files that staging and restore hold, and the tables and
// answers it lends to the lower layers as arguments. runProgram makes one for the run and hands
// it to every step of run/; only run/ sees it.
struct RunState {
  CommandLine commandLine;
  // File names are kept whole (never cut), so they always name the file the user meant.
  PathText inputName;
  PathText outputName;
  PathText envName;
  PathText tempPath;  // where the temp copy lives, as found when staging
  // This run's own copy of the body (kept_copy.h), locked through tempFile while the run
  // lives; empty when there is none.
  PathText keptName;
  PathText keptTarget;            // the output's full name, as the copy's note holds it
  bool keptNoted = false;         // the note is (or may be) on disk
  FileSystem::Identity keptNote;  // the note as it was made, whose name alone is removed
  // The temp path is another user's: left alone, and no name of this run's copy is made there.
  bool tempPathForeign = false;

  // The output has been created and is not yet whole: an end now puts the body back.
  bool outputCreated = false;
  // The input was cut and the body is not home yet: only the kept copy holds it.
  bool bodyAway = false;
  // The attributes a message written to the terminal may have left on are ended.
  bool messageAttributesEnded = false;
  // The lock on an output that is not the input (the input's is held through inputFile).
  FileSystem::Handle outputLock = FileSystem::kNoHandle;

  Answers answers;
  ClockReading clock;
  EnvTable env;
  SelectTable lists;

  ByteFile inputFile{module::kStaging};
  // Holds the lock on the kept copy from its creation to the end of the run.
  ByteFile tempFile{module::kStaging};
  // The note, made with the copy under a name nobody else had, and written through this handle
  // only: never through a name someone else could have put there.
  ByteFile noteFile{module::kStaging};
  // This run's own copy, held open from staging on: a restore reads it even when another run
  // has since put its copy at the temp path.
  ByteFile stagedCopy{module::kRestore};
  BufferedTextReader<kStreamBufferSize> stagedReader{module::kStagedInput};
  BufferedTextWriter<kStreamBufferSize> outputWriter{module::kOutput};
  char copyBuffer[kCopyBufferSize];
};

// What the expansion of the template works with, lent from the run's record.
inline Expansion expansionOf(RunState& run) {
  return Expansion{run.env,          run.envName.view(), run.outputName.view(), run.outputWriter,
                   run.stagedReader, run.clock,          run.answers,           run.lists};
}
