#include "sidefiles/select_table.h"

namespace {

struct SplitLine {
  BoundedString<80> before;
  BoundedString<80> after;
};

// Splits at the first ";"; a later ";" is an ordinary character. A line without one serves as
// both parts, so it still shows and still names something.
SplitLine splitAtSemicolon(std::string_view line, bool dropBlanksBefore) {
  SplitLine split;
  std::size_t semicolon = line.find(';');
  std::string_view before = line.substr(0, semicolon);
  for (char c : before) {
    if (dropBlanksBefore && static_cast<unsigned char>(c) <= 0x20) continue;
    split.before.appendChar(c);
  }
  split.after.assign(semicolon == std::string_view::npos ? line : line.substr(semicolon + 1));
  return split;
}

}  // namespace

void splitFormRows(SelectTable& table, std::size_t count) {
  for (std::size_t i = 0; i < count && i < kListRows; ++i) {
    SelectRow& row = table.rows[i];
    if (row.value.empty()) continue;
    SplitLine split = splitAtSemicolon(row.value.view(), true);
    row.label = split.after;
    row.value = split.before;
  }
}

void splitIdRows(SelectTable& table, std::size_t count) {
  for (std::size_t i = 0; i < count && i < kListRows; ++i) {
    SelectRow& row = table.rows[i];
    if (row.value.empty()) continue;
    SplitLine split = splitAtSemicolon(row.value.view(), false);
    row.label = split.before;
    row.value = split.after;
  }
}
