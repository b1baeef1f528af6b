#include "console/line_editor.h"

#include "console/console.h"

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kCtrlU = 0x15;
constexpr std::uint8_t kDelete = 0x7F;

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The number of bytes a UTF-8 sequence with this lead byte has, 1 when it is no lead byte.
std::size_t sequenceLengthOf(char lead) {
  auto c = static_cast<unsigned char>(lead);
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// How many bytes at the end of `text` make its last character.
std::size_t lastCharacterLength(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && text.size() - start < 4 && isContinuationByte(text[start - 1])) --start;
  if (start == 0 || start == text.size()) return 1;
  std::size_t lead = start - 1;
  return sequenceLengthOf(text[lead]) == text.size() - lead ? text.size() - lead : 1;
}

// The code point of a whole UTF-8 sequence.
char32_t codePointOf(std::string_view sequence) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t point = static_cast<unsigned char>(sequence[0]) & kLeadBits[sequence.size()];
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    point = (point << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  }
  return point;
}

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

// Control bytes (a lone Escape, Tab, ...) would reach the terminal as commands or jumps when
// echoed, and the message as invisible bytes: no answer takes them.
bool isRefusedControl(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == kDelete;
}

}  // namespace

// A recalled answer keeps only what could have been typed into it.
void LineEditor::insertRecalled(char c) {
  if (!isRefusedControl(c)) insert(c);
}

// A typed key that no answer takes rings the bell, so that it is not lost without a sign.
void LineEditor::insertTyped(char c) {
  if (isRefusedControl(c)) {
    console().writeChar('\x07');
    return;
  }
  insert(c);
}

void LineEditor::insert(char c) {
  if (line_.full()) {
    console().writeChar('\x07');
    return;
  }
  line_.appendChar(c);
  console().writeChar(c);
}

void LineEditor::eraseLastCharacter() {
  if (line_.empty()) return;
  std::size_t length = lastCharacterLength(line_.view());
  bool wide =
      length > 1 && takesTwoColumns(codePointOf(line_.view().substr(line_.size() - length)));
  line_.dropLast(length);
  console().write(wide ? "\b\b  \b\b" : "\b \b");
}

void LineEditor::eraseAll() {
  while (!line_.empty()) eraseLastCharacter();
}

void LineEditor::recallPrevious() {
  if (previous_.empty()) return;
  eraseAll();
  for (char c : previous_) insertRecalled(c);
}

LineEditor::Outcome LineEditor::feed(const KeyEvent& key) {
  if (key.kind == KeyEvent::Kind::kExtended) {
    if (key.code == scan::kUp) recallPrevious();
    return Outcome::kEditing;
  }
  if (key.kind != KeyEvent::Kind::kByte) return Outcome::kEditing;
  switch (key.code) {
    case '\r':
      console().writeChar('\r');
      return Outcome::kEnteredByCr;
    case '\n':
      console().writeChar('\r');
      return Outcome::kEnteredByLf;
    case kCtrlC:
      return Outcome::kBreak;
    case kBackspace:
    case kDelete:
      eraseLastCharacter();
      return Outcome::kEditing;
    case kCtrlU:
      eraseAll();
      return Outcome::kEditing;
    default:
      insertTyped(static_cast<char>(key.code));
      return Outcome::kEditing;
  }
}

void LineEditor::finish() {
  console().writeChar('\r');
}
