/*
 * Keeps a break pending until a poll may act on it.
 */
#include "base/break_flag.h"

#include <csignal>

#include "base/run_end.h"

namespace {
volatile std::sig_atomic_t breakFlag = 0;
// Holds nest: a break waits until the outermost one is released.
int holdDepth = 0;
}  // namespace

void noteBreak() {
  breakFlag = 1;
}

bool breakNoted() {
  return breakFlag != 0;
}

void pollBreak() {
  if (breakFlag != 0 && holdDepth == 0 && !runEnding()) endByBreak();
}

void resetBreaks() {
  breakFlag = 0;
  holdDepth = 0;
}

void holdBreaks() {
  ++holdDepth;
}

void releaseBreaks() {
  if (holdDepth > 0) --holdDepth;
}
