#pragma once

#include <cstddef>
#include <string_view>

// How many columns a character takes on the terminal: the locale's wcwidth where the locale
// knows the character, else 2 for East Asian wide characters and 1 for the rest (so a C locale
// still lines up a UTF-8 screen).
int columnsOfCodePoint(char32_t point);

bool isUtf8Continuation(char c);
// The length of the UTF-8 sequence this byte starts; 1 when it starts none.
std::size_t utf8SequenceLength(char lead);
// The whole UTF-8 sequence at the start of `text`: its length and code point. False when
// `text` does not start with one (the length is then 1).
bool decodeUtf8(std::string_view text, std::size_t& length, char32_t& point);

// The bytes of the escape sequence at the start of `text`, which begins with ESC: a CSI runs to
// its final byte, any other escape takes the byte after it. It takes no column on the screen.
std::size_t escapeSequenceLength(std::string_view text);

// Where the cursor stands after `shown` (terminal bytes) is written from `column`: CR and LF go
// back to 0, Backspace one column left, escape sequences and other control bytes take none,
// a UTF-8 character its width and any other byte one.
std::size_t columnAfter(std::size_t column, std::string_view shown);
