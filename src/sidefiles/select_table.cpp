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

bool digitsOnly(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A number of digits: past every list when it is 0 or too long to be a row's ("0003" is 3).
std::size_t formNumber(std::string_view digits) {
  std::size_t leadingZeros = digits.find_first_not_of('0');
  if (leadingZeros == std::string_view::npos) return kListRows + 1;
  digits.remove_prefix(leadingZeros);
  if (digits.size() > 2) return kListRows + 1;
  std::size_t number = 0;
  for (char c : digits) number = number * 10 + static_cast<std::size_t>(c - '0');
  return number;
}

// The one row whose label `matches`, as `row`; the rows that do, counted.
template <class Matches>
std::size_t rowsWhose(const SelectTable& table, std::size_t count, Matches matches,
                      std::size_t& row) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < count && i < kListRows; ++i) {
    if (!matches(table.rows[i].label.view())) continue;
    if (found++ == 0) row = i;
  }
  return found;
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

FormMatch findFormRow(const SelectTable& table, std::size_t count, std::string_view asked,
                      std::size_t& row) {
  if (count == 0) return FormMatch::kNoForms;
  if (digitsOnly(asked)) {
    std::size_t number = formNumber(asked);
    if (number > count) return FormMatch::kNoSuchNumber;
    row = number - 1;
    return FormMatch::kFound;
  }
  if (asked.empty()) return FormMatch::kNoSuchLabel;
  auto same = [asked](std::string_view label) { return label == asked; };
  auto begins = [asked](std::string_view label) { return label.starts_with(asked); };
  std::size_t found = rowsWhose(table, count, same, row);
  if (found == 0) found = rowsWhose(table, count, begins, row);
  if (found == 0) return FormMatch::kNoSuchLabel;
  return found == 1 ? FormMatch::kFound : FormMatch::kSeveralLabels;
}
