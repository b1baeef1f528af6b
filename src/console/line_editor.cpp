#include "console/line_editor.h"

#include "base/console.h"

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

}  // namespace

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
  line_.dropLast(lastCharacterLength(line_.view()));
  console().write("\b \b");
}

void LineEditor::eraseAll() {
  while (!line_.empty()) eraseLastCharacter();
}

void LineEditor::recallPrevious() {
  if (previous_.empty()) return;
  eraseAll();
  for (char c : previous_) insert(c);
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
      // Other control bytes (a lone Escape, Tab, ...) would reach the terminal as commands or
      // jumps when echoed, and the message as invisible bytes: they are passed over.
      if (key.code >= 0x20) insert(static_cast<char>(key.code));
      return Outcome::kEditing;
  }
}

void LineEditor::finish() {
  console().writeChar('\r');
}
