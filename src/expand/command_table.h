#pragma once

#include "expand/expansion.h"

enum class CommandResult {
  kDone,
  kEmptyPostScript,  // `$E` answered with nothing: alone on a row it takes the row's line end
  kNoSuchCommand,    // nothing written; the expander reports it
  kFailed,           // reported already (an ID list too long, a counter refused)
};

// Writes the text of the command `$letter` (either case) to the expansion's output.
CommandResult runCommand(char letter, Expansion& expansion);
// Whether `$letter` is a command (`$C` included), without running it.
bool isCommand(char letter);
