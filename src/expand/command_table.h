#pragma once

#include <cstdint>
#include <string_view>

#include "base/bounded_string.h"

// Writes the text of the command `$letter` to the output; a letter that is no command ends the
// run through abortRun after its report.
void runCommand(char letter);
// A `$` with no letter after it at the end of a row: reported like a letter that is no command.
[[noreturn]] void reportMissingCommandLetter();

// Fills the run's date and time from one reading of the clock.
void takeDateTime();
// The decimal digits of n, with a 0 in front when there is only one.
BoundedString<8> twoDigits(std::uint16_t n);
