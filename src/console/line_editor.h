#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bounded_string.h"
#include "console/charset.h"
#include "console/key_decoder.h"

// Edits one answer line, fed one key at a time, echoing to the console. The answer is stored in
// the setup's character set (console/charset.h): at most 79 bytes, each character whole or not
// at all (one that does not fit is refused with BEL). Backspace removes the last character and
// erases its columns, Ctrl-U clears the line, Up brings back the previous answer, Enter ends the
// line with only a CR, Ctrl-C is a break; any other control byte (Tab, ESC, ...) is refused with
// BEL. On a screen of known width the editor follows the line across its wraps, so that erasing
// goes back up a line where the terminal would not.
class LineEditor {
 public:
  static constexpr std::size_t kLongestLine = 79;
  enum class Outcome { kEditing, kEnteredByCr, kEnteredByLf, kBreak };

  // `startColumn`: where the prompt left the cursor; `screenColumns`: the width, 0 when unknown
  // (no wrapping is followed then).
  explicit LineEditor(std::string_view previousAnswer, std::size_t startColumn = 0,
                      std::size_t screenColumns = 0);
  Outcome feed(const KeyEvent& key);
  // Input ended: what was typed stands as if Enter had been pressed.
  void finish();
  std::string_view text() const { return line_.view(); }

 private:
  // A place on the screen, rows counted from the prompt's. A column equal to the width is the
  // cursor held at the end of a full row, before the terminal wraps.
  struct Spot {
    std::size_t row = 0;
    std::size_t column = 0;
    bool operator==(const Spot&) const = default;
  };

  void insertByte(char c, bool typed);
  void settlePending();
  void insertCharacter(std::string_view stored, std::string_view shown, int columns);
  void eraseLastCharacter();
  void eraseAll();
  void recallPrevious();
  void ringBell();

  Spot endOfLine() const;
  Spot placeFor(std::size_t columns) const;
  Spot whereTheTerminalPrints(std::size_t columns) const;
  void moveCursorTo(Spot target);
  void showAt(std::string_view shown, std::size_t columns);

  BoundedString<kLongestLine> line_;
  // Each character of the line: its stored bytes, its columns and where it starts.
  std::uint8_t storedLengths_[kLongestLine] = {};
  std::uint8_t widths_[kLongestLine] = {};
  Spot starts_[kLongestLine] = {};
  std::size_t characterCount_ = 0;
  TypedCharacter typed_;
  std::string_view previous_;
  Spot start_;
  std::size_t screenColumns_;
  Spot cursor_;
};
