#pragma once

#include <cstddef>

#include "sidefiles/select_table.h"

// The two menus over a list just read (1 to 11 rows), each splitting its rows first.
// The form menu: returns the row chosen, whose value is the env file path.
std::size_t selectForm(SelectTable& table, std::size_t count);
// The ID menu: the entries and CANCEL after them; returns the row chosen, where `count` is
// CANCEL, whose value is "?".
std::size_t selectId(SelectTable& table, std::size_t count);
// In place of the form menu, for the form named on the command line (`row`, of a split list):
// the list's found line and the form's label, as the hand-off shows its answers.
void showPresetForm(const SelectTable& table, std::size_t row);
