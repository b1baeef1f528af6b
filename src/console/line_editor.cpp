#include "console/line_editor.h"

#include "base/number_text.h"
#include "console/console.h"

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kCtrlU = 0x15;
constexpr std::uint8_t kDelete = 0x7F;
// Room for the previous answer on the screen: four bytes at most for each stored byte.
constexpr std::size_t kShownLineRoom = 4 * LineEditor::kLongestLine;

// Control bytes (a lone Escape, Tab, ...) would reach the terminal as commands or jumps when
// echoed, and the message as invisible bytes: no answer takes them.
bool isRefusedControl(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == kDelete;
}

}  // namespace

LineEditor::LineEditor(std::string_view previousAnswer, std::size_t startColumn,
                       std::size_t screenColumns)
    : previous_(previousAnswer), screenColumns_(screenColumns) {
  // A prompt longer than the screen went on into the rows below it.
  if (screenColumns_ > 0 && startColumn > screenColumns_) {
    start_.row = (startColumn - 1) / screenColumns_;
    startColumn = (startColumn - 1) % screenColumns_ + 1;
  }
  start_.column = startColumn;
  cursor_ = start_;
}

void LineEditor::ringBell() {
  console().writeToScreen("\x07");
}

// Where the line ends now: after its last character, or where the prompt left the cursor.
LineEditor::Spot LineEditor::endOfLine() const {
  if (characterCount_ == 0) return start_;
  std::size_t last = characterCount_ - 1;
  return Spot{starts_[last].row, starts_[last].column + widths_[last]};
}

// Where a character of that width goes after the line: on the next row when it does not fit.
LineEditor::Spot LineEditor::placeFor(std::size_t columns) const {
  Spot end = endOfLine();
  if (screenColumns_ > 0 && end.column + columns > screenColumns_) return Spot{end.row + 1, 0};
  return end;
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
    for (std::size_t row = cursor_.row; row > target.row; --row) console().writeToScreen("\x1B[A");
    for (std::size_t row = cursor_.row; row < target.row; ++row) console().writeToScreen("\x1B[B");
    console().writeToScreen("\r");
    if (target.column > 0) {
      NumberText count(static_cast<std::int64_t>(target.column));
      char sequence[16] = "\x1B[";
      std::size_t length = 2;
      count.view().copy(sequence + length, count.view().size());
      length += count.view().size();
      sequence[length++] = 'C';
      console().writeToScreen(std::string_view(sequence, length));
    }
  }
  cursor_ = target;
}

// Writes at the cursor and follows it: a row written to its end holds the cursor there.
void LineEditor::showAt(std::string_view shown, std::size_t columns) {
  console().writeToScreen(shown);
  cursor_.column += columns;
}

void LineEditor::insertCharacter(std::string_view stored, std::string_view shown, int columns) {
  if (line_.size() + stored.size() > kLongestLine || stored.empty()) {
    ringBell();
    return;
  }
  auto width = static_cast<std::size_t>(columns < 0 ? 0 : columns);
  Spot place = placeFor(width);
  if (whereTheTerminalPrints(width) != place) moveCursorTo(place);
  cursor_ = place;
  showAt(shown, width);
  std::size_t index = characterCount_++;
  storedLengths_[index] = static_cast<std::uint8_t>(stored.size());
  widths_[index] = static_cast<std::uint8_t>(width);
  starts_[index] = place;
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
  static constexpr std::string_view kBlanks = "    ";
  showAt(kBlanks.substr(0, widths_[last]), widths_[last]);
  moveCursorTo(place);
  line_.dropLast(storedLengths_[last]);
  characterCount_ = last;
}

void LineEditor::eraseAll() {
  while (characterCount_ > 0) eraseLastCharacter();
}

void LineEditor::recallPrevious() {
  if (previous_.empty()) return;
  eraseAll();
  char shown[kShownLineRoom];
  std::string_view rest = previous_;
  std::size_t length = convertForScreen(rest, shown, sizeof shown);
  for (char c : std::string_view(shown, length)) insertByte(c, false);
  settlePending();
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
      settlePending();
      console().writeToScreen("\r");
      return Outcome::kEnteredByCr;
    case '\n':
      settlePending();
      console().writeToScreen("\r");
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

void LineEditor::finish() {
  settlePending();
  console().writeToScreen("\r");
}
