#pragma once

#include <cstdint>

#include "base/bounded_string.h"
#include "base/byte_file.h"
#include "base/path_text.h"
#include "base/text_file.h"

// ZOREK_VERSION comes from the build ("1.05"); the DOS texts show it as "Ver1.05".
constexpr std::string_view kVersionText = "Ver" ZOREK_VERSION;

struct RunDate {
  std::uint16_t year = 0;
  std::uint16_t month = 1;  // 1 to 12
  std::uint16_t day = 1;
  std::uint16_t dayOfWeek = 0;  // 0 Sunday to 6 Saturday
};

// Sizes of the run's file buffers: large enough that a body of any size streams at disk speed.
constexpr std::size_t kCopyBufferSize = 128 * 1024;
constexpr std::size_t kStreamBufferSize = 128 * 1024;

// The one record of a run; every stage reads and writes its fields directly.
struct RunState {
  // File names are kept whole (never cut), so they always name the file the user meant.
  PathText inputName;
  PathText outputName;
  PathText envName;
  PathText tempPath;     // where the temp copy lives, as found when staging
  PathText scratchName;  // the copy being made, until it is renamed onto tempPath

  BoundedString<255> toText;
  BoundedString<255> subjectText;
  BoundedString<255> postScript;
  BoundedString<4> lineEnd;
  BoundedString<5> timeText;
  BoundedString<2> secondsText;
  BoundedString<4> bidText;
  BoundedString<16> processedBySuffix;

  bool toKnown = false;
  bool subjectKnown = false;
  bool bidDone = false;
  // The output has been created and is being written: a break or failure now restores it.
  bool outputWritten = false;

  RunDate runDate;
  std::int16_t envLineCount = 0;
  std::int16_t lineIndex = 0;
  std::int16_t column = 0;

  ByteFile inputFile{module::kStaging};
  ByteFile tempFile{module::kStaging};
  // This run's own copy, held open from staging on: a restore reads it even when another run
  // has since put its copy at the temp path.
  ByteFile stagedCopy{module::kRestore};
  ByteFile restoredOutput{module::kRestore};  // the output written anew from the copy
  BufferedTextReader<kStreamBufferSize> stagedReader{module::kStagedInput};
  BufferedTextWriter<kStreamBufferSize> outputWriter{module::kOutput};
  char copyBuffer[kCopyBufferSize];
};

RunState& runState();
// Starts a fresh record; for tests that run several stages one after the other.
void resetRunState();
