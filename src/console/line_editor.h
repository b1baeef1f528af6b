#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bounded_string.h"
#include "console/key_decoder.h"
#include "console/typed_character.h"

// Edits one answer line, fed one key at a time, echoing to the console. The answer is stored in
// the setup's character set (console/charset.h): at most 79 bytes, each character whole or not
// at all (one that does not fit is refused with BEL). Backspace removes the last character and
// erases its columns, Ctrl-U clears the line, Up brings back the previous answer, Enter ends the
// line with only a CR, Ctrl-C is a break; any other control byte but Tab (ESC, Ctrl-A, ...) is
// refused with BEL. A Tab is stored as it is and drawn as spaces to the next multiple of 8
// columns of the screen row. A character of no width (a combining mark) belongs to the one
// before it: Backspace takes them together, base and marks, as the screen shows them in one
// cell. On a screen of known width the editor follows the line across its wraps, so that
// erasing goes back up a line where the terminal would not.
class LineEditor {
 public:
  static constexpr std::size_t kLongestLine = 79;
  enum class Outcome { kEditing, kEnteredByCr, kEnteredByLf, kBreak };

  // `startColumn`: where the question left the cursor; `screenColumns`: the width, 0 when
  // unknown (no wrapping is followed then); `question`: the question as shown, ending at
  // `startColumn`, which a change of width draws again.
  explicit LineEditor(std::string_view previousAnswer, std::size_t startColumn = 0,
                      std::size_t screenColumns = 0, std::string_view question = {});
  Outcome feed(const KeyEvent& key);
  // How a terminal treats the lines on its screen when its width changes: most re-wrap them to
  // the new width, some (xterm) keep each on its row, cut at the new width.
  enum class Reflow { kUnknown, kRewraps, kTruncates };
  // The window is `screenColumns` wide now. From the question's row, the screen below is cleared
  // and the question and the answer are drawn anew for the new width; the answer is not
  // changed. Where the question's row is now depends on `reflow`: `reportedColumn` (the
  // cursor's column from 1 that the terminal reported after the change, 0 without a report)
  // tells which the terminal does when it fits one and not the other, and `reflow` keeps the
  // verdict for the next change; while it is unknown, the lines count as re-wrapped. The report
  // also tells whether a terminal that re-wraps an answer ending at the right margin held the
  // cursor there or put it on the next row.
  void resize(std::size_t screenColumns, std::size_t reportedColumn, Reflow& reflow);
  void resize(std::size_t screenColumns) {
    Reflow unknown = Reflow::kUnknown;
    resize(screenColumns, 0, unknown);
  }
  // The run goes on after a stop, at the start of a line below whatever the shell wrote: the
  // question and the answer are drawn there anew, for a window `screenColumns` wide.
  void drawAgainHere(std::size_t screenColumns);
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
  void joinLastCharacter(std::string_view stored, std::string_view shown);
  void eraseLastCharacter();
  void eraseAll();
  void recallPrevious();
  void leaveLine();
  void ringBell();

  bool isTab(std::size_t index) const;
  std::string_view shownOf(std::size_t index) const;
  Spot startFor(std::size_t screenColumns) const;
  Spot endOf(std::size_t count) const;
  Spot placeOf(std::size_t index, Spot after, std::size_t& width) const;
  Spot whereTheTerminalPrints(std::size_t columns) const;
  Spot reflowedEnd(std::size_t screenColumns) const;
  std::size_t rowsAboveCursor(std::size_t screenColumns, std::size_t reportedColumn,
                              Reflow& reflow) const;
  void draw(std::size_t index);
  void moveCursorTo(Spot target);
  void drawFromQuestionRow(std::size_t screenColumns);
  void showAt(std::string_view shown, std::size_t columns);

  // Room for the answer as shown: four bytes at most for each stored byte.
  static constexpr std::size_t kShownRoom = 4 * kLongestLine;

  BoundedString<kLongestLine> line_;
  // Each character of the line: its stored and its shown bytes, its columns (for a Tab, as it
  // is drawn now) and where it starts.
  std::uint8_t storedLengths_[kLongestLine] = {};
  std::uint16_t shownLengths_[kLongestLine] = {};
  std::uint8_t widths_[kLongestLine] = {};
  Spot starts_[kLongestLine] = {};
  char shown_[kShownRoom] = {};
  std::size_t shownSize_ = 0;
  std::size_t characterCount_ = 0;
  TypedCharacter typed_;
  std::string_view previous_;
  std::string_view question_;
  std::size_t startColumn_;  // counted from the start of the question's row, across its wraps
  Spot start_;
  std::size_t screenColumns_;
  Spot cursor_;
  // The lowest row written since the line was last drawn from the start.
  std::size_t lowestRow_ = 0;
};
