#pragma once

#include <cstddef>
#include <string_view>

#include "base/bounded_string.h"

constexpr std::size_t kListRows = 11;

struct SelectRow {
  BoundedString<80> value;  // the raw line until split, then the env file path or To address
  BoundedString<80> label;  // what the menu shows
};

// Shared by the form list and the ID list; nothing clears it during a run, so an empty line
// keeps the label its row had. Row 11 holds only the ID menu's CANCEL entry, so a full ID list
// of 11 entries still gets its way back.
struct SelectTable {
  SelectRow rows[kListRows + 1];
};

// Form line "path;label": every byte up to 0x20 is dropped from the path.
void splitFormRows(SelectTable& table, std::size_t count);
// ID line "label;address": both parts kept as they are.
void splitIdRows(SelectTable& table, std::size_t count);

// The form that `asked` names among `count` split form rows: a number from 1 (digits only), else
// the row whose label is `asked`, else the one whose label begins with it.
enum class FormMatch { kFound, kNoForms, kNoSuchNumber, kNoSuchLabel, kSeveralLabels };
FormMatch findFormRow(const SelectTable& table, std::size_t count, std::string_view asked,
                      std::size_t& row);
