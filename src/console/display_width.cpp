/*
 * Works out how far terminal output moves the cursor. columnAfter walks the bytes once, skipping
 * escape sequences whole and passing bytes from 0x80 up through the UTF-8 decoder to the width
 * lookup. No state is kept between calls, so a sequence or character split across two calls is not
 * joined up.
 */
#include "console/display_width.h"

#include <cwchar>

namespace {

constexpr char kEscape = 0x1B;

// East Asian wide characters take two columns on a terminal.
bool takesTwoColumns(char32_t point) {
  return (point >= 0x1100 && point <= 0x115F) || (point >= 0x2E80 && point <= 0x303E) ||
         (point >= 0x3041 && point <= 0x33FF) || (point >= 0x3400 && point <= 0x4DBF) ||
         (point >= 0x4E00 && point <= 0x9FFF) || (point >= 0xA000 && point <= 0xA4CF) ||
         (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xF900 && point <= 0xFAFF) ||
         (point >= 0xFE30 && point <= 0xFE4F) || (point >= 0xFF00 && point <= 0xFF60) ||
         (point >= 0xFFE0 && point <= 0xFFE6) || (point >= 0x1F300 && point <= 0x1F64F) ||
         (point >= 0x1F900 && point <= 0x1F9FF) || (point >= 0x20000 && point <= 0x3FFFD);
}

}  // namespace

std::size_t escapeSequenceLength(std::string_view text) {
  if (text.size() < 2) return text.size();
  if (text[1] != '[') return 2;
  std::size_t at = 2;
  // Without a final byte the whole rest of the text counts as the sequence; "ESC [ 3 1 m" gives 5.
  while (at < text.size()) {
    auto c = static_cast<unsigned char>(text[at++]);
    if (c >= 0x40 && c <= 0x7E) break;
  }
  return at;
}

int columnsOfCodePoint(char32_t point) {
  int columns = ::wcwidth(static_cast<wchar_t>(point));
  // A width of 0, as for a combining mark, is an answer too; only -1 falls through to the table.
  if (columns >= 0) return columns;
  return takesTwoColumns(point) ? 2 : 1;
}

bool isUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t utf8SequenceLength(char lead) {
  auto c = static_cast<unsigned char>(lead);
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

bool decodeUtf8(std::string_view text, std::size_t& length, char32_t& point) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  length = 1;
  if (text.empty()) return false;
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t wanted = lead < 0x80 ? 1 : utf8SequenceLength(text[0]);
  // A length of 1 from a byte of 0x80 or more means a stray continuation byte or an invalid lead,
  // not ASCII.
  if (lead >= 0x80 && wanted == 1) return false;
  if (text.size() < wanted) return false;
  // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives U+00E9.
  point = lead & kLeadBits[wanted];
  for (std::size_t i = 1; i < wanted; ++i) {
    if (!isUtf8Continuation(text[i])) return false;
    point = (point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  length = wanted;
  return true;
}

std::size_t columnAfter(std::size_t column, std::string_view shown) {
  std::size_t at = 0;
  while (at < shown.size()) {
    auto c = static_cast<unsigned char>(shown[at]);
    if (c == kEscape) {
      at += escapeSequenceLength(shown.substr(at));
      continue;
    }
    if (c == '\r' || c == '\n') {
      column = 0;
    } else if (c == '\b') {
      if (column > 0) --column;
    } else if (c >= 0x20 && c != 0x7F) {
      std::size_t length = 1;
      char32_t point = 0;
      bool whole = c >= 0x80 && decodeUtf8(shown.substr(at), length, point);
      // On a failed decode length is 1, so a broken byte takes one column and the scan resumes at
      // the next byte.
      column += whole ? static_cast<std::size_t>(columnsOfCodePoint(point)) : 1;
      at += length;
      continue;
    }
    ++at;
  }
  return column;
}
