#pragma once

#include <cstddef>
#include <string_view>

#include "base/bounded_string.h"
#include "console/key_decoder.h"

// Edits one answer line, fed one key at a time, echoing to the console: at most 79 bytes
// (a byte beyond them is refused with BEL), Backspace removes the last character (a whole UTF-8
// sequence), Ctrl-U clears the line, Up brings back the previous answer, Enter ends the line
// with only a CR, Ctrl-C is a break; any other control byte (Tab, ESC, ...) is refused with BEL.
class LineEditor {
 public:
  static constexpr std::size_t kLongestLine = 79;
  enum class Outcome { kEditing, kEnteredByCr, kEnteredByLf, kBreak };

  explicit LineEditor(std::string_view previousAnswer) : previous_(previousAnswer) {}
  Outcome feed(const KeyEvent& key);
  // Input ended: what was typed stands as if Enter had been pressed.
  void finish();
  std::string_view text() const { return line_.view(); }

 private:
  void insertRecalled(char c);
  void insertTyped(char c);
  void insert(char c);
  void eraseLastCharacter();
  void eraseAll();
  void recallPrevious();

  BoundedString<kLongestLine> line_;
  std::string_view previous_;
};
