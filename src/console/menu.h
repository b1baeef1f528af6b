#pragma once

#include <cstdint>

// Cursor menus over the select table, drawn in place with ANSI sequences.
// Writes the labels of rows 0 to `last`, one a line.
void printLabels(std::int16_t last);
// Lets the user move the highlight over rows 0 to `last` and returns the row chosen with Enter.
std::int16_t selectRow(std::int16_t last);
// The form menu over `count` rows (1 to 11); returns the row chosen.
std::int16_t selectForm(std::int16_t count);
// The ID menu over `count` rows (1 to 11) and CANCEL after them; returns the row chosen, where
// `count` is CANCEL, whose value is "?".
std::int16_t selectId(std::int16_t count);
