#pragma once

#include "base/bounded_string.h"
#include "sidefiles/preset_answers.h"

// What a run learns for its message, from the command line, the hand-off file, the counter and
// the questions.
// The run owns one; the steps that fill or use it take it as an argument.
struct Answers {
  BoundedString<255> to;
  BoundedString<255> subject;
  BoundedString<255> postScript;  // the last answer to `$E`
  BoundedString<4> bid;
  BoundedString<16> processedBySuffix;  // what `$P` adds after the version
  PresetAnswers preset;                 // what the command line answers in advance
  std::size_t postScriptsAnswered = 0;  // the `$E`s so far
  bool toKnown = false;
  bool subjectKnown = false;
  bool bidDrawn = false;
};
