#include "console/menu.h"

#include "console/console.h"
#include "console/console_input.h"
#include "console/terminal.h"

namespace {

constexpr char kEnter = 0x0D;

bool isDownKey(std::uint8_t key) {
  return key == 0x0A || key == 'P' || key == '7' || key == ' ' || key == '2';
}

bool isUpKey(std::uint8_t key) {
  return key == 0x0B || key == 'H' || key == '4' || key == '8';
}

// On a terminal a label as wide as the screen would wrap and put the highlight off its row.
std::string_view shownLabel(std::string_view label) {
  int columns = terminal().screenColumns();
  if (columns > 0 && label.size() >= static_cast<std::size_t>(columns)) {
    label = label.substr(0, static_cast<std::size_t>(columns - 1));
  }
  return label;
}

void drawRow(std::string_view label, bool highlighted) {
  char piece[96];
  std::string_view shown = shownLabel(label);
  std::size_t length = 0;
  auto add = [&](std::string_view text) {
    text.copy(piece + length, text.size());
    length += text.size();
  };
  add(highlighted ? "\x1B[7m" : "\x1B[0m");
  add(shown);
  if (highlighted) add("\x1B[0m");
  console().write("\x1B[s");
  console().write(std::string_view(piece, length));
  console().write("\x1B[u");
}

}  // namespace

void printLabels(std::span<const std::string_view> labels) {
  for (std::string_view label : labels) console().writeLine(shownLabel(label));
}

std::size_t selectRow(std::span<const std::string_view> labels) {
  const std::size_t count = labels.size();
  // The keyboard stays in key mode for the whole menu: a key typed while a row is redrawn must
  // not be echoed, nor an Enter turned into a line feed (which moves down).
  terminal().beginKeyInput();
  std::size_t row = 0;
  drawRow(labels[row], true);
  for (;;) {
    console().holdCursorAbove(count - row);
    std::uint8_t key = readKey();
    if (isDownKey(key)) {
      drawRow(labels[row], false);
      if (++row == count) {
        cursorUp(count);
        row = 0;
      }
      cursorDown(1);
    } else if (isUpKey(key)) {
      drawRow(labels[row], false);
      if (row == 0) {
        cursorDown(count);
        row = count;
      }
      --row;
      cursorUp(1);
    }
    drawRow(labels[row], true);
    if (key == kEnter) break;
  }
  console().holdCursorAbove(0);
  terminal().endKeyInput();
  cursorDown(count - row);
  return row;
}

std::size_t chooseFromMenu(std::string_view heading, std::span<const std::string_view> labels) {
  console().writeLine(heading);
  printLabels(labels);
  cursorUp(labels.size());
  return selectRow(labels);
}
