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

// The names the run works with, kept whole (never cut), so they always name the file the user
// meant: the command line's input and output, the env file, the temp path and this run's own
// copy beside it, with what the run knows of whose they are.
struct RunNames {
  PathText inputName;
  PathText outputName;
  PathText envName;
  PathText tempPath;  // where the temp copy lives, as found when staging
  // The temp path is another user's: left alone, and no name of this run's copy is made there.
  bool tempPathForeign = false;
  // This run's own copy of the body (kept_copy.h), locked through BodyFiles::tempFile while the
  // run lives; empty when there is none.
  PathText keptName;
  PathText keptTarget;            // the output's full name, as the copy's note holds it
  bool keptNoted = false;         // the note is (or may be) on disk
  FileSystem::Identity keptNote;  // the note as it was made, whose name alone is removed
};

// The files the run holds for the body and the message, and the buffer it copies through.
struct BodyFiles {
  ByteFile inputFile{module::kStaging};
  // The input as it was opened, taken once through its handle: the file held, its type and
  // inode, do not change while it is open, so each step compares with this one.
  FileSystem::Identity input;
  // The lock on an output that is not the input (the input's is held through inputFile).
  FileSystem::Handle outputLock = FileSystem::kNoHandle;
  // Holds the lock on the kept copy from its creation to the end of the run.
  ByteFile tempFile{module::kStaging};
  // The kept copy as it was made, taken once through tempFile's handle; nothing without one.
  FileSystem::Identity tempCopy;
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

// How far the run has come: what its end reads to know what to put right.
struct EndFlags {
  // The output has been created and is not yet whole: an end now puts the body back.
  bool outputCreated = false;
  // The input was cut and the body is not home yet: only the kept copy holds it.
  bool bodyAway = false;
  // The attributes a message written to the terminal may have left on are ended.
  bool messageAttributesEnded = false;
};

// What the run lends the lower layers as arguments.
struct LentTables {
  Answers answers;
  ClockReading clock;
  EnvTable env;
  SelectTable lists;
};

// What the run owns, in those parts. runProgram makes one for the run and hands it to its
// sequence and its end; each step of run/ takes the parts it reads as const and those it
// changes; only run/ sees them.
struct RunState {
  CommandLine commandLine;
  RunNames names;
  BodyFiles files;
  EndFlags ending;
  LentTables tables;
};

// What the expansion of the template works with, lent from the run's parts.
inline Expansion expansionOf(const RunNames& names, BodyFiles& files, LentTables& tables) {
  return Expansion{tables.env,         names.envName.view(), names.outputName.view(),
                   files.outputWriter, files.stagedReader,   tables.clock,
                   tables.answers,     tables.lists};
}
