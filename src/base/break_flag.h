#pragma once

// A break (a signal, or Ctrl-C at a line) is only noted where it arrives; the run ends at the
// next file or console operation, where ending is safe.
void noteBreak();  // async-signal-safe
bool breakNoted();
// Ends the run as a break when one is noted. Does nothing while the run is already ending.
void pollBreak();

// Holds a noted break back while a step that must not stop halfway runs (the counter file is
// deleted and written anew); the break takes effect when the shield goes.
class BreakShield {
 public:
  BreakShield();
  ~BreakShield();
  BreakShield(const BreakShield&) = delete;
  BreakShield& operator=(const BreakShield&) = delete;
};
