#include "console/line_editor.h"

#include <algorithm>

#include "base/number_text.h"
#include "console/charset.h"
#include "console/console.h"
#include "console/display_width.h"
#include "console/screen_codes.h"
#include "console/typed_text.h"

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kBackspace = 0x08;
constexpr char kTab = '\t';
constexpr std::uint8_t kCtrlU = 0x15;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::size_t kTabStop = 8;
constexpr std::string_view kBlanks = "        ";  // the widest character: a Tab

void writeCursorSequence(std::size_t count, char final) {
  NumberText number(static_cast<std::int64_t>(count));
  char sequence[16] = {};
  screen::kIntroducer.copy(sequence, screen::kIntroducer.size());
  std::size_t length = screen::kIntroducer.size();
  number.view().copy(sequence + length, number.view().size());
  length += number.view().size();
  sequence[length++] = final;
  console().writeToScreen(std::string_view(sequence, length));
}

}  // namespace

LineEditor::LineEditor(std::string_view previousAnswer, std::size_t startColumn,
                       std::size_t screenColumns, std::string_view question)
    : previous_(previousAnswer),
      question_(question),
      startColumn_(startColumn),
      screenColumns_(screenColumns) {
  start_ = startFor(screenColumns_);
  cursor_ = start_;
}

void LineEditor::ringBell() {
  console().writeToScreen("\x07");
}

bool LineEditor::isTab(std::size_t index) const {
  return shownOf(index)[0] == kTab;
}

std::string_view LineEditor::shownOf(std::size_t index) const {
  std::size_t at = 0;
  for (std::size_t i = 0; i < index; ++i) at += shownLengths_[i];
  return std::string_view(shown_ + at, shownLengths_[index]);
}

// Where the answer starts: a question longer than the screen went on into the rows below it.
LineEditor::Spot LineEditor::startFor(std::size_t screenColumns) const {
  if (screenColumns > 0 && startColumn_ > screenColumns) {
    return Spot{(startColumn_ - 1) / screenColumns, (startColumn_ - 1) % screenColumns + 1};
  }
  return Spot{0, startColumn_};
}

// Where the line ends after its first `count` characters.
LineEditor::Spot LineEditor::endOf(std::size_t count) const {
  if (count == 0) return start_;
  return Spot{starts_[count - 1].row, starts_[count - 1].column + widths_[count - 1]};
}

// Where character `index` goes after `after`, and how many columns it takes there: on the next
// row when it does not fit; a Tab to the next multiple of 8, or to the row's end.
LineEditor::Spot LineEditor::placeOf(std::size_t index, Spot after, std::size_t& width) const {
  bool full = screenColumns_ > 0 && after.column >= screenColumns_;
  if (isTab(index)) {
    Spot place = full ? Spot{after.row + 1, 0} : after;
    std::size_t stop = (place.column / kTabStop + 1) * kTabStop;
    if (screenColumns_ > 0 && stop > screenColumns_) stop = screenColumns_;
    width = stop - place.column;
    return place;
  }
  width = widths_[index];
  if (screenColumns_ > 0 && after.column + width > screenColumns_) return Spot{after.row + 1, 0};
  return after;
}

// Where the terminal puts a character of that width printed at the cursor as it stands.
LineEditor::Spot LineEditor::whereTheTerminalPrints(std::size_t columns) const {
  if (screenColumns_ > 0 && cursor_.column + columns > screenColumns_) {
    return Spot{cursor_.row + 1, 0};
  }
  return cursor_;
}

// Backspaces within a row; else up a row at a time (CSI A), then from the row's start to the
// column (CSI C). A terminal without reverse wrap does not take Backspace back over a wrap, and
// at the end of a full row terminals disagree on where Backspace goes, so those cases move by
// rows and columns.
void LineEditor::moveCursorTo(Spot target) {
  if (target == cursor_) return;
  bool heldAtRowEnd = screenColumns_ > 0 && cursor_.column >= screenColumns_;
  if (target.row == cursor_.row && target.column < cursor_.column && !heldAtRowEnd) {
    for (std::size_t column = cursor_.column; column > target.column; --column) {
      console().writeToScreen("\b");
    }
  } else {
    for (std::size_t row = cursor_.row; row > target.row; --row)
      console().writeToScreen(screen::kCursorUp);
    for (std::size_t row = cursor_.row; row < target.row; ++row)
      console().writeToScreen(screen::kCursorDown);
    console().writeToScreen("\r");
    if (target.column > 0) writeCursorSequence(target.column, screen::kCursorForwardFinal);
  }
  cursor_ = target;
}

// Writes at the cursor and follows it: a row written to its end holds the cursor there.
void LineEditor::showAt(std::string_view shown, std::size_t columns) {
  console().writeToScreen(shown);
  cursor_.column += columns;
  if (cursor_.row > lowestRow_) lowestRow_ = cursor_.row;
}

// Puts character `index` on the screen after the one before it. A Tab is drawn as blanks, with
// any marks it carries after them.
void LineEditor::draw(std::size_t index) {
  std::size_t width = 0;
  Spot place = placeOf(index, endOf(index), width);
  if (whereTheTerminalPrints(width) != place) moveCursorTo(place);
  cursor_ = place;
  std::string_view shown = shownOf(index);
  if (isTab(index)) {
    showAt(kBlanks.substr(0, width), width);
    console().writeToScreen(shown.substr(1));
  } else {
    showAt(shown, width);
  }
  starts_[index] = place;
  widths_[index] = static_cast<std::uint8_t>(width);
}

// A mark of no width goes into the cell of the character before it, on the screen as in the
// line.
void LineEditor::joinLastCharacter(std::string_view stored, std::string_view shown) {
  std::size_t last = characterCount_ - 1;
  shown.copy(shown_ + shownSize_, shown.size());
  shownSize_ += shown.size();
  shownLengths_[last] = static_cast<std::uint16_t>(shownLengths_[last] + shown.size());
  storedLengths_[last] = static_cast<std::uint8_t>(storedLengths_[last] + stored.size());
  line_.append(stored);
  console().writeToScreen(shown);
}

void LineEditor::insertCharacter(std::string_view stored, std::string_view shown, int columns) {
  auto width = static_cast<std::size_t>(columns < 0 ? 0 : columns);
  // A mark with no character before it is drawn on a blank, so that it has a cell of its own.
  bool alone = width == 0 && characterCount_ == 0;
  if (line_.size() + stored.size() > kLongestLine || stored.empty() ||
      shownSize_ + shown.size() + (alone ? 1 : 0) > kShownRoom) {
    ringBell();
    return;
  }
  if (width == 0 && !alone) {
    joinLastCharacter(stored, shown);
    return;
  }
  std::size_t index = characterCount_++;
  if (alone) {
    shown_[shownSize_++] = ' ';
    width = 1;
  }
  shown.copy(shown_ + shownSize_, shown.size());
  shownSize_ += shown.size();
  shownLengths_[index] = static_cast<std::uint16_t>(shown.size() + (alone ? 1 : 0));
  storedLengths_[index] = static_cast<std::uint8_t>(stored.size());
  widths_[index] = static_cast<std::uint8_t>(width);
  draw(index);
  line_.append(stored);
}

// Bytes begun as a character when something else comes: on their own, or refused.
void LineEditor::settlePending() {
  if (typed_.empty()) return;
  if (TypedCharacter::brokenBytesPass()) {
    for (char c : typed_.pending()) {
      std::string_view byte(&c, 1);
      insertCharacter(byte, byte, 1);
    }
  } else {
    ringBell();
  }
  typed_.clear();
}

// A typed key that no answer takes rings the bell, so that it is not lost without a sign; a
// recalled answer keeps only what could have been typed into it.
void LineEditor::insertByte(char c, bool typed) {
  if (isRefusedControl(c)) {
    settlePending();
    if (typed) ringBell();
    return;
  }
  for (;;) {
    switch (typed_.add(c)) {
      case TypedCharacter::Result::kIncomplete:
        return;
      case TypedCharacter::Result::kWhole:
        insertCharacter(typed_.stored(), typed_.shown(), typed_.columns());
        typed_.clear();
        return;
      case TypedCharacter::Result::kRefused:
        ringBell();
        typed_.clear();
        return;
      case TypedCharacter::Result::kBroken:
        settlePending();
        break;  // and the byte again, as the start of a character
    }
  }
}

void LineEditor::eraseLastCharacter() {
  if (characterCount_ == 0) return;
  std::size_t last = characterCount_ - 1;
  Spot place = starts_[last];
  moveCursorTo(place);
  showAt(kBlanks.substr(0, widths_[last]), widths_[last]);
  moveCursorTo(place);
  line_.dropLast(storedLengths_[last]);
  shownSize_ -= shownLengths_[last];
  characterCount_ = last;
}

void LineEditor::eraseAll() {
  while (characterCount_ > 0) eraseLastCharacter();
}

void LineEditor::recallPrevious() {
  if (previous_.empty()) return;
  eraseAll();
  char shown[kShownRoom];
  std::string_view rest = previous_;
  std::size_t length = convertForScreen(rest, shown, sizeof shown);
  for (char c : std::string_view(shown, length)) insertByte(c, false);
  settlePending();
}

// Where the cursor is once a terminal has re-wrapped the question's line to `screenColumns`:
// after the cells drawn so far (a Tab's blanks each a cell of their own), laid out anew.
LineEditor::Spot LineEditor::reflowedEnd(std::size_t screenColumns) const {
  Spot at = startFor(screenColumns);
  for (std::size_t index = 0; index < characterCount_; ++index) {
    std::size_t cells = isTab(index) ? widths_[index] : 1;
    std::size_t width = isTab(index) ? 1 : widths_[index];
    for (std::size_t cell = 0; cell < cells; ++cell) {
      if (screenColumns > 0 && at.column + width > screenColumns) at = Spot{at.row + 1, 0};
      at.column += width;
    }
  }
  return at;
}

// Bytes of a character begun and not yet whole stay pending: nothing of them is drawn yet.
// How many rows the cursor is below the question's first row after the change. Re-wrapped, the
// cursor is after the cells laid out anew: at the right margin it is held there (the report
// says the last column) or put at the start of the next row (the report says 1). Cut, it stays
// on its row, at most at the last column, of the old width and the new.
std::size_t LineEditor::rowsAboveCursor(std::size_t screenColumns, std::size_t reportedColumn,
                                        Reflow& reflow) const {
  Spot rewrapped = reflowedEnd(screenColumns);
  if (screenColumns == 0 || screenColumns_ == 0) return rewrapped.row;
  bool atMargin = rewrapped.column >= screenColumns;
  std::size_t held = atMargin ? screenColumns : rewrapped.column + 1;
  bool parked = atMargin && reportedColumn == 1;
  std::size_t cut = std::min({cursor_.column, screenColumns_ - 1, screenColumns - 1}) + 1;
  bool fitsRewrap = reportedColumn == held || parked;
  bool fitsCut = reportedColumn == cut;
  if (reportedColumn > 0 && fitsRewrap != fitsCut) {
    reflow = fitsCut ? Reflow::kTruncates : Reflow::kRewraps;
  }
  if (reflow == Reflow::kTruncates) return cursor_.row;
  return rewrapped.row + (parked ? 1 : 0);
}

void LineEditor::resize(std::size_t screenColumns, std::size_t reportedColumn, Reflow& reflow) {
  std::size_t rows = rowsAboveCursor(screenColumns, reportedColumn, reflow);
  for (std::size_t row = 0; row < rows; ++row) console().writeToScreen(screen::kCursorUp);
  drawFromQuestionRow(screenColumns);
}

void LineEditor::drawAgainHere(std::size_t screenColumns) {
  drawFromQuestionRow(screenColumns);
}

// From the question's row, the screen below is cleared and the question and the answer are
// drawn anew.
void LineEditor::drawFromQuestionRow(std::size_t screenColumns) {
  console().writeToScreen("\r");
  std::size_t questionWidth = columnAfter(0, question_);
  std::size_t questionColumn = startColumn_ > questionWidth ? startColumn_ - questionWidth : 0;
  if (questionColumn > 0) writeCursorSequence(questionColumn, screen::kCursorForwardFinal);
  console().writeToScreen(screen::kEraseBelow);
  console().writeToScreen(question_);
  screenColumns_ = screenColumns;
  start_ = startFor(screenColumns_);
  cursor_ = start_;
  lowestRow_ = start_.row;
  for (std::size_t index = 0; index < characterCount_; ++index) draw(index);
}

LineEditor::Outcome LineEditor::feed(const KeyEvent& key) {
  if (key.kind == KeyEvent::Kind::kExtended) {
    settlePending();
    if (key.code == scan::kUp) recallPrevious();
    return Outcome::kEditing;
  }
  if (key.kind != KeyEvent::Kind::kByte) return Outcome::kEditing;
  switch (key.code) {
    case '\r':
      leaveLine();
      return Outcome::kEnteredByCr;
    case '\n':
      leaveLine();
      return Outcome::kEnteredByLf;
    case kCtrlC:
      return Outcome::kBreak;
    case kBackspace:
    case kDelete:
      settlePending();
      eraseLastCharacter();
      return Outcome::kEditing;
    case kCtrlU:
      settlePending();
      eraseAll();
      return Outcome::kEditing;
    default:
      insertByte(static_cast<char>(key.code), true);
      return Outcome::kEditing;
  }
}

// The cursor goes back to the start of the answer's last row. Rows the answer once took below
// it, erased with blanks, are cleared: a terminal that re-wraps its lines would take them, and
// the line written on the next row, as a part of the answer's line.
void LineEditor::leaveLine() {
  settlePending();
  Spot end = endOf(characterCount_);
  if (screenColumns_ > 0 && lowestRow_ > end.row) {
    // At a full row's end the cursor stands on its last character: clear from the next row.
    if (end.column >= screenColumns_) {
      console().writeToScreen(screen::kCursorDown);
      console().writeToScreen("\r");
      console().writeToScreen(screen::kEraseBelow);
      console().writeToScreen(screen::kCursorUp);
    } else {
      console().writeToScreen(screen::kEraseBelow);
    }
  }
  console().writeToScreen("\r");
}

void LineEditor::finish() {
  leaveLine();
}
