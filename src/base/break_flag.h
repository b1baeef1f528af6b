#pragma once

// A break (a signal, or Ctrl-C at a line) is only noted where it arrives; the run ends at the
// next file or console operation, where ending is safe.
void noteBreak();  // async-signal-safe
bool breakNoted();
// Ends the run as a break when one is noted, unless breaks are held or the run is ending.
void pollBreak();
// Forgets a noted break and any hold, for a harness that runs again.
void resetBreaks();

// Runs `step` with a noted break held back: a step that must not stop halfway (the counter file
// is deleted and written anew) runs to its end, and the break takes effect right after it.
void holdBreaks();
void releaseBreaks();
template <typename Step>
void withBreaksHeld(Step&& step) {
  holdBreaks();
  step();
  releaseBreaks();
  pollBreak();
}
