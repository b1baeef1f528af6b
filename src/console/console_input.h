#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bounded_string.h"

// One key without echo; an extended key comes as 0, then its scan code at the next call.
// Ctrl-C is an ordinary key here.
std::uint8_t readKey();
// readKey for a menu on the screen: a change of the window's size, or the run going on after a
// stop (Ctrl-Z, SIGTSTP), ends the wait, so that the menu can draw itself anew; false then, and
// `key` is left as it was. A terminal that hangs up ends the run as a break.
bool readKeyOrResize(std::uint8_t& key);
// One edited line of at most 79 bytes, replacing `text`, after the `question` (ASCII text, written
// here first). Ends with the cursor back at the start of the line (a CR, no LF); the caller
// writes the line end. Ctrl-C is a break, and so is a terminal that hangs up, whatever was
// typed. When the window changes size meanwhile, the question and the answer so far are drawn
// anew for the new width; after a stop (Ctrl-Z, SIGTSTP), on the line where the run goes on.
void readLine(BoundedString<255>& text, std::string_view question = {});

// Cursor up or down by whole lines, one three-byte sequence per line; 0 moves nothing.
void cursorUp(std::size_t lines);
void cursorDown(std::size_t lines);

// Forgets what earlier reads left behind (a pending scan code, a CR, the previous answer).
void resetConsoleInput();
