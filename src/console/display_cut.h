#pragma once

#include <cstddef>
#include <string_view>

// Texts as the screen shows them, in the terminal's character set (the locale's, so
// setlocale(LC_CTYPE, "") must have run): how many columns they take, and where to cut them so
// that they fit without splitting a character. A byte that starts no valid character is taken
// as one column of its own, the way a terminal shows it as one replacement mark. An escape
// sequence (a label's colour) takes no column and is never split.

// The number of leading bytes of `text` that fill at most `columns` display columns and end on
// a character boundary. A character of no width right after the last one that fits is kept
// with it (a combining mark stays on its letter).
std::size_t displayCut(std::string_view text, std::size_t columns);
// `text` cut in place as displayCut cuts it, followed by the escape sequences of the part cut
// off, so that a colour the text ends is still ended; returns the new length.
std::size_t cutToScreenColumns(char* text, std::size_t length, std::size_t columns);
// The columns the whole text takes on one line.
std::size_t displayWidth(std::string_view text);
