#include "console/display_cut.h"

#include <cstring>
#include <cwchar>

#include "console/display_width.h"

namespace {

constexpr char kEscape = 0x1B;

struct Character {
  std::size_t bytes;
  std::size_t columns;
};

// The character (or escape sequence) at the start of `text`.
Character firstCharacter(std::string_view text, std::mbstate_t& state) {
  if (text[0] == kEscape) return {escapeSequenceLength(text), 0};
  wchar_t wide = 0;
  std::size_t length = std::mbrtowc(&wide, text.data(), text.size(), &state);
  if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
    state = std::mbstate_t{};
    return {1, 1};
  }
  if (length == 0) return {1, 1};  // a NUL byte: taken as one column, like any unknown byte
  // A control character has no width of its own; taking one column cuts rather early than late.
  return {length, static_cast<std::size_t>(columnsOfCodePoint(static_cast<char32_t>(wide)))};
}

}  // namespace

std::size_t displayCut(std::string_view text, std::size_t columns) {
  std::mbstate_t state{};
  std::size_t bytes = 0;
  std::size_t used = 0;
  while (bytes < text.size()) {
    Character next = firstCharacter(text.substr(bytes), state);
    if (used + next.columns > columns) break;
    used += next.columns;
    bytes += next.bytes;
  }
  return bytes;
}

std::size_t cutToScreenColumns(char* text, std::size_t length, std::size_t columns) {
  std::string_view whole(text, length);
  std::size_t kept = displayCut(whole, columns);
  // What is cut off starts on a character boundary, so its escapes are found as they stand.
  for (std::size_t at = kept; at < length;) {
    if (text[at] != kEscape) {
      ++at;
      continue;
    }
    std::size_t sequence = escapeSequenceLength(whole.substr(at));
    std::memmove(text + kept, text + at, sequence);
    kept += sequence;
    at += sequence;
  }
  return kept;
}

std::size_t displayWidth(std::string_view text) {
  std::mbstate_t state{};
  std::size_t columns = 0;
  for (std::size_t bytes = 0; bytes < text.size();) {
    Character next = firstCharacter(text.substr(bytes), state);
    columns += next.columns;
    bytes += next.bytes;
  }
  return columns;
}
