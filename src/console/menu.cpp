#include "console/menu.h"

#include <algorithm>

#include "base/run_end.h"
#include "console/charset.h"
#include "console/console.h"
#include "console/console_input.h"
#include "console/display_cut.h"
#include "console/screen_attributes.h"
#include "console/screen_codes.h"
#include "console/terminal.h"

namespace {

constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::size_t kLongestLabel = 255;

bool isDownKey(std::uint8_t key) {
  return key == 0x0A || key == 'P' || key == '7' || key == ' ' || key == '2';
}

bool isUpKey(std::uint8_t key) {
  return key == 0x0B || key == 'H' || key == '4' || key == '8';
}

// A label as the screen shows it: in the terminal's character set, and on a terminal cut to
// the width less one on a character boundary, since a label as wide as the screen would wrap
// and put the highlight off its row.
class ScreenLabel {
 public:
  ScreenLabel(std::string_view label, int columns) {
    std::string_view rest = label;
    std::size_t length = convertForScreen(rest, bytes_, sizeof bytes_);
    if (columns > 0)
      length = cutToScreenColumns(bytes_, length, static_cast<std::size_t>(columns - 1));
    shown_ = std::string_view(bytes_, length);
  }
  std::string_view view() const { return shown_; }

 private:
  // Four bytes of the terminal's set always hold one byte of the setup's.
  char bytes_[4 * kLongestLabel];
  std::string_view shown_;
};

// A colour the label leaves on is ended with its line (console.h).
void writeLabelLine(std::string_view label, int columns) {
  console().writeToScreen(ScreenLabel(label, columns).view());
  console().writeLineEnd();
}

// The rows a menu shows, and where: all of them when the window holds the heading, the rows
// and the line below; else as many as it holds, scrolled so that the current row is among
// them. The cursor rests at the start of the current row's line.
class MenuScreen {
 public:
  MenuScreen(std::string_view heading, std::span<const std::string_view> labels)
      : heading_(heading), labels_(labels) {
    terminal().forgetResize();
    measure();
  }

  std::size_t row() const { return row_; }
  // The heading (if any), then the rows shown; the cursor goes to the start of the first.
  void drawFirst();
  void moveDown();
  void moveUp();
  void highlightCurrent() { drawRow(row_, true); }
  // The window changed size: the menu is drawn again at the top of the screen, since the
  // terminal may have re-wrapped or dropped the lines it stood on.
  void drawAnew();
  // Lines from the current row's line down to the line below the list.
  std::size_t linesToBottom() const { return top_ + shown_ - row_; }

 private:
  void measure();
  std::size_t headingLines() const;
  void printShownRows();
  void drawRow(std::size_t row, bool highlighted);
  // Puts `row_` among the rows shown; true when that changed which rows they are.
  bool scrollToCurrent();
  void redrawShownRows(std::size_t oldOffset);

  std::string_view heading_;
  std::span<const std::string_view> labels_;
  std::size_t row_ = 0;
  std::size_t top_ = 0;    // the first row shown
  std::size_t shown_ = 0;  // how many rows are shown
  int columns_ = 0;
};

std::size_t MenuScreen::headingLines() const {
  if (heading_.empty()) return 0;
  std::size_t width = displayWidth(heading_);
  if (columns_ <= 0 || width == 0) return 1;
  return (width + static_cast<std::size_t>(columns_) - 1) / static_cast<std::size_t>(columns_);
}

void MenuScreen::measure() {
  columns_ = terminal().screenColumns();
  int rows = terminal().screenRows();
  shown_ = labels_.size();
  if (rows <= 0) return;
  std::size_t room = static_cast<std::size_t>(rows);
  std::size_t frame = headingLines() + 1;  // the heading and the line below the list
  shown_ = std::clamp<std::size_t>(room > frame ? room - frame : 1, 1, labels_.size());
}

void MenuScreen::printShownRows() {
  for (std::size_t row = top_; row < top_ + shown_; ++row) {
    writeLabelLine(labels_[row], columns_);
  }
}

void MenuScreen::drawFirst() {
  if (!heading_.empty()) console().writeLine(heading_);
  printShownRows();
  cursorUp(shown_);
}

// A colour that the label leaves on is ended inside the row's piece; and since restoring the
// cursor brings back the attributes saved with it, they are off when it is saved.
void MenuScreen::drawRow(std::size_t row, bool highlighted) {
  ScreenLabel label(labels_[row], columns_);
  std::string_view shown = label.view();
  char piece[4 * kLongestLabel + 12];
  std::size_t length = 0;
  auto add = [&](std::string_view text) {
    text.copy(piece + length, text.size());
    length += text.size();
  };
  add(highlighted ? screen::kReverse : screen::kAttributesOff);
  add(shown);
  if (highlighted || leavesAttributesOn(shown)) add(screen::kAttributesOff);
  console().endAttributes();
  console().write(screen::kSaveCursor);
  console().writeToScreen(std::string_view(piece, length));
  console().write(screen::kRestoreCursor);
}

bool MenuScreen::scrollToCurrent() {
  std::size_t top = top_;
  if (row_ < top_) top_ = row_;
  if (row_ >= top_ + shown_) top_ = row_ + 1 - shown_;
  return top_ != top;
}

// Each shown line is written whole, its old text erased behind it.
void MenuScreen::redrawShownRows(std::size_t oldOffset) {
  cursorUp(oldOffset);
  for (std::size_t row = top_; row < top_ + shown_; ++row) {
    console().write(screen::kAttributesOff);
    console().writeToScreen(ScreenLabel(labels_[row], columns_).view());
    // A colour left on would fill the erased rest of the line.
    console().endAttributes();
    console().write(screen::kEraseToLineEnd);
    console().write("\r\n");
  }
  cursorUp(linesToBottom());
}

// Within the rows shown the moves are the plain ones: one line, or round from the last row to
// the first through the heading line.
void MenuScreen::moveDown() {
  drawRow(row_, false);
  std::size_t oldOffset = row_ - top_;
  bool wrapped = ++row_ == labels_.size();
  if (wrapped) row_ = 0;
  if (scrollToCurrent()) {
    redrawShownRows(oldOffset);
    return;
  }
  if (wrapped) cursorUp(labels_.size());
  cursorDown(1);
}

void MenuScreen::moveUp() {
  drawRow(row_, false);
  std::size_t oldOffset = row_ - top_;
  bool wrapped = row_ == 0;
  row_ = wrapped ? labels_.size() - 1 : row_ - 1;
  if (scrollToCurrent()) {
    redrawShownRows(oldOffset);
    return;
  }
  if (wrapped) cursorDown(labels_.size());
  cursorUp(1);
}

void MenuScreen::drawAnew() {
  measure();
  scrollToCurrent();
  // A row that no longer needs to scroll is shown from the top again.
  if (top_ + shown_ > labels_.size()) top_ = labels_.size() - shown_;
  console().write(screen::kAttributesOff);
  console().write(screen::kCursorHome);
  console().write(screen::kEraseBelow);
  drawFirst();
  cursorDown(row_ - top_);
}

std::size_t runMenu(MenuScreen& screen) {
  // The keyboard stays in key mode for the whole menu: a key typed while a row is redrawn must
  // not be echoed, nor an Enter turned into a line feed (which moves down).
  terminal().beginKeyInput();
  screen.highlightCurrent();
  for (;;) {
    console().holdCursorAbove(screen.linesToBottom());
    std::uint8_t key = 0;
    if (!readKeyOrResize(key)) {
      screen.drawAnew();
      screen.highlightCurrent();
      continue;
    }
    // At a menu, as at a question, Ctrl-C is how a person stops the program.
    if (key == kCtrlC) endByBreak();
    if (isDownKey(key)) {
      screen.moveDown();
    } else if (isUpKey(key)) {
      screen.moveUp();
    }
    screen.highlightCurrent();
    if (key == kEnter) break;
  }
  std::size_t below = screen.linesToBottom();
  console().holdCursorAbove(0);
  terminal().endKeyInput();
  cursorDown(below);
  return screen.row();
}

// A menu's first draw and each key's redraw reach the terminal whole. Key mode comes first, so
// that a stop meanwhile waits until the frame is written.
std::size_t runMenuFrame(MenuScreen& screen, bool drawFirst) {
  terminal().beginKeyInput();
  console().beginFrame();
  if (drawFirst) screen.drawFirst();
  std::size_t row = runMenu(screen);
  console().endFrame();
  terminal().endKeyInput();
  return row;
}

}  // namespace

void printLabels(std::span<const std::string_view> labels) {
  int columns = terminal().screenColumns();
  for (std::string_view label : labels) writeLabelLine(label, columns);
}

std::size_t selectRow(std::span<const std::string_view> labels) {
  MenuScreen screen({}, labels);
  return runMenuFrame(screen, false);
}

std::size_t chooseFromMenu(std::string_view heading, std::span<const std::string_view> labels) {
  MenuScreen screen(heading, labels);
  return runMenuFrame(screen, true);
}
