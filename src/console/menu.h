#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Cursor menus drawn in place with ANSI sequences, over labels the caller gives; the caller
// keeps what the rows stand for and gets back an index.

// Writes the labels, one a line.
void printLabels(std::span<const std::string_view> labels);
// With the labels just printed above the cursor, lets the user move the highlight over them and
// returns the index chosen with Enter. Needs at least one label.
std::size_t selectRow(std::span<const std::string_view> labels);
// The heading, the labels, then the choice: the index of the label chosen.
std::size_t chooseFromMenu(std::string_view heading, std::span<const std::string_view> labels);
