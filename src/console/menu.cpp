#include "console/menu.h"

#include "base/console.h"
#include "console/console_input.h"
#include "console/terminal.h"
#include "sidefiles/select_table.h"

namespace {

constexpr char kEnter = 0x0D;

bool isDownKey(std::uint8_t key) {
  return key == 0x0A || key == 'P' || key == '7' || key == ' ' || key == '2';
}

bool isUpKey(std::uint8_t key) {
  return key == 0x0B || key == 'H' || key == '4' || key == '8';
}

// On a terminal a label as wide as the screen would wrap and put the highlight off its row.
std::string_view shownLabel(std::int16_t row) {
  std::string_view label = selectTable().rows[row].label.view();
  int columns = terminal().screenColumns();
  if (columns > 0 && label.size() >= static_cast<std::size_t>(columns)) {
    label = label.substr(0, static_cast<std::size_t>(columns - 1));
  }
  return label;
}

void drawRow(std::int16_t row, bool highlighted) {
  char piece[96];
  std::string_view label = shownLabel(row);
  std::size_t length = 0;
  auto add = [&](std::string_view text) {
    text.copy(piece + length, text.size());
    length += text.size();
  };
  add(highlighted ? "\x1B[7m" : "\x1B[0m");
  add(label);
  if (highlighted) add("\x1B[0m");
  console().write("\x1B[s");
  console().write(std::string_view(piece, length));
  console().write("\x1B[u");
}

}  // namespace

void printLabels(std::int16_t last) {
  for (std::int16_t row = 0; row <= last; ++row) console().writeLine(shownLabel(row));
}

std::int16_t selectRow(std::int16_t last) {
  // The keyboard stays in key mode for the whole menu: a key typed while a row is redrawn must
  // not be echoed, nor an Enter turned into a line feed (which moves down).
  terminal().beginKeyInput();
  std::int16_t row = 0;
  drawRow(row, true);
  for (;;) {
    console().holdCursorAbove(static_cast<std::int16_t>(last - row + 1));
    std::uint8_t key = readKey();
    if (isDownKey(key)) {
      drawRow(row, false);
      if (++row > last) {
        cursorUp(static_cast<std::int16_t>(last + 1));
        row = 0;
      }
      cursorDown(1);
    } else if (isUpKey(key)) {
      drawRow(row, false);
      if (--row < 0) {
        cursorDown(static_cast<std::int16_t>(last + 1));
        row = last;
      }
      cursorUp(1);
    }
    drawRow(row, true);
    if (key == kEnter) break;
  }
  console().holdCursorAbove(0);
  terminal().endKeyInput();
  cursorDown(static_cast<std::int16_t>(last - row + 1));
  return row;
}

std::int16_t selectForm(std::int16_t count) {
  console().writeLine("Select form by Cursor or Pad(2,8)");
  splitFormRows(count);
  printLabels(static_cast<std::int16_t>(count - 1));
  cursorUp(count);
  return selectRow(static_cast<std::int16_t>(count - 1));
}

std::int16_t selectId(std::int16_t count) {
  console().writeLine("Select \"To :\" by Cursor or Pad(2,8)");
  splitIdRows(count);
  SelectRow& cancel = selectTable().rows[count];
  cancel.label.assign("CANCEL");
  cancel.value.assign("?");
  printLabels(count);
  cursorUp(static_cast<std::int16_t>(count + 1));
  return selectRow(count);
}
