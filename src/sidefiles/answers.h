#pragma once

#include "base/bounded_string.h"

// What a run learns for its message, from the hand-off file, the counter and the questions.
// The run owns one; the steps that fill or use it take it as an argument.
struct Answers {
  BoundedString<255> to;
  BoundedString<255> subject;
  BoundedString<255> postScript;  // the last answer to `$E`
  BoundedString<4> bid;
  BoundedString<16> processedBySuffix;  // what `$P` adds after the version
  bool toKnown = false;
  bool subjectKnown = false;
  bool bidDrawn = false;
};
