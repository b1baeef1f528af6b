#pragma once

#include <string>
#include <string_view>
#include <vector>

// A small terminal for the menu tests: one byte a cell, deferred wrap at the right margin, a
// line feed on the last line scrolls, and the sequences a menu writes (cursor up and down,
// save and restore, reverse video on and off, erase to the end of the line or of the screen,
// home). Anything else is a test failure, so that a stray byte cannot hide.
class ScreenModel {
 public:
  ScreenModel(int rows, int columns);
  void feed(std::string_view bytes);
  // Keeps what fits of the lines from the top, as a terminal that does not re-wrap.
  void resize(int rows, int columns);

  std::string line(int row) const;  // without trailing blanks
  // The text in reverse video on the line; empty when there is none.
  std::string reversed(int row) const;
  // The lines that hold reverse video.
  std::vector<int> reversedLines() const;
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int rows() const { return rows_; }
  std::string dump() const;

 private:
  struct Cell {
    char byte = ' ';
    bool reverse = false;
  };
  std::vector<Cell> blankLine() const;
  Cell& at(int row, int column);
  const std::vector<Cell>& lineCells(int row) const;
  void put(char byte);
  void lineFeed();
  void sequence(std::string_view parameters, char final);

  int rows_;
  int columns_;
  std::vector<std::vector<Cell>> cells_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool wrapPending_ = false;
  bool reverse_ = false;
  int savedRow_ = 0;
  int savedColumn_ = 0;
  std::string partial_;  // an escape sequence not yet complete
};
