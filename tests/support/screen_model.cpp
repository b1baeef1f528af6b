#include "support/screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>

ScreenModel::ScreenModel(int rows, int columns) : rows_(rows), columns_(columns) {
  for (int row = 0; row < rows; ++row) cells_.push_back(blankLine());
}

std::vector<ScreenModel::Cell> ScreenModel::blankLine() const {
  return std::vector<Cell>(static_cast<std::size_t>(columns_));
}

ScreenModel::Cell& ScreenModel::at(int row, int column) {
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

const std::vector<ScreenModel::Cell>& ScreenModel::lineCells(int row) const {
  return cells_[static_cast<std::size_t>(row)];
}

void ScreenModel::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  cells_.resize(static_cast<std::size_t>(rows), blankLine());
  for (auto& line : cells_) line.resize(static_cast<std::size_t>(columns));
  cursorRow_ = std::min(cursorRow_, rows - 1);
  cursorColumn_ = std::min(cursorColumn_, columns - 1);
  wrapPending_ = false;
}

void ScreenModel::lineFeed() {
  if (cursorRow_ + 1 < rows_) {
    ++cursorRow_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.push_back(blankLine());
}

void ScreenModel::put(char byte) {
  if (wrapPending_) {
    cursorColumn_ = 0;
    lineFeed();
    wrapPending_ = false;
  }
  at(cursorRow_, cursorColumn_) = Cell{byte, reverse_};
  if (cursorColumn_ + 1 < columns_) {
    ++cursorColumn_;
  } else {
    wrapPending_ = true;
  }
}

void ScreenModel::sequence(std::string_view parameters, char final) {
  wrapPending_ = false;
  auto eraseLine = [&](int row, int from) {
    for (int column = from; column < columns_; ++column) at(row, column) = Cell{};
  };
  if (final == 'A' && parameters.empty()) {
    cursorRow_ = std::max(cursorRow_ - 1, 0);
  } else if (final == 'B' && parameters.empty()) {
    cursorRow_ = std::min(cursorRow_ + 1, rows_ - 1);
  } else if (final == 's' && parameters.empty()) {
    savedRow_ = cursorRow_;
    savedColumn_ = cursorColumn_;
  } else if (final == 'u' && parameters.empty()) {
    cursorRow_ = savedRow_;
    cursorColumn_ = savedColumn_;
  } else if (final == 'm' && (parameters == "7" || parameters == "0")) {
    reverse_ = parameters == "7";
  } else if (final == 'K' && parameters.empty()) {
    eraseLine(cursorRow_, cursorColumn_);
  } else if (final == 'J' && parameters.empty()) {
    eraseLine(cursorRow_, cursorColumn_);
    for (int row = cursorRow_ + 1; row < rows_; ++row) eraseLine(row, 0);
  } else if (final == 'H' && parameters.empty()) {
    cursorRow_ = cursorColumn_ = 0;
  } else {
    ADD_FAILURE() << "the screen model does not know ESC [" << parameters << final;
  }
}

void ScreenModel::feed(std::string_view bytes) {
  for (char byte : bytes) {
    if (!partial_.empty()) {
      partial_ += byte;
      if (partial_.size() == 2) {
        if (byte != '[') ADD_FAILURE() << "a lone ESC reached the screen";
        continue;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        std::string parameters = partial_.substr(2, partial_.size() - 3);
        partial_.clear();
        sequence(parameters, byte);
      }
      continue;
    }
    if (byte == '\x1B') {
      partial_ = "\x1B";
    } else if (byte == '\r') {
      cursorColumn_ = 0;
      wrapPending_ = false;
    } else if (byte == '\n') {
      wrapPending_ = false;
      lineFeed();
    } else if (static_cast<unsigned char>(byte) < 0x20) {
      ADD_FAILURE() << "control byte " << int(byte) << " reached the screen";
    } else {
      put(byte);
    }
  }
}

std::string ScreenModel::line(int row) const {
  std::string text;
  for (const Cell& cell : lineCells(row)) text += cell.byte;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string ScreenModel::reversed(int row) const {
  std::string text;
  for (const Cell& cell : lineCells(row)) {
    if (cell.reverse) text += cell.byte;
  }
  return text;
}

std::vector<int> ScreenModel::reversedLines() const {
  std::vector<int> lines;
  for (int row = 0; row < rows_; ++row) {
    if (!reversed(row).empty()) lines.push_back(row);
  }
  return lines;
}

std::string ScreenModel::dump() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    text += (row == cursorRow_ ? ">" : " ") + line(row) + "|" + reversed(row) + "\n";
  }
  return text;
}
