#pragma once

// A break (a signal, or Ctrl-C at a line) is only noted where it arrives; the run ends at the
// next file or console operation, where ending is safe.
void noteBreak();  // async-signal-safe
bool breakNoted();
// Ends the run as a break when one is noted. Does nothing while the run is already ending.
void pollBreak();
