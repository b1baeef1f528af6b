#pragma once

#include <string>
#include <string_view>
#include <vector>

// A small terminal for the console tests: UTF-8 characters a cell each (two for a wide one; a
// mark of no width joins the character before it; a byte that starts no character shows as
// U+FFFD, as terminals show it), deferred wrap at the right margin, Backspace (no reverse
// wrap), a line feed on the last line scrolls, and the sequences the program writes (cursor up,
// down and forward, save and restore, attributes on and off, erase to the end of the line or of
// the screen, home). Attributes other than reverse video count as one "colour"; like xterm and
// tmux, a cursor restore brings back the attributes saved with it. Anything else is a test
// failure, so that a stray byte cannot hide.
class ScreenModel {
 public:
  ScreenModel(int rows, int columns);
  void feed(std::string_view bytes);
  // Keeps what fits of the lines from the top, as a terminal that does not re-wrap.
  void resize(int rows, int columns);
  // Re-wraps the lines to the new width, as tmux does: the cursor keeps its place in its line
  // and its row on the screen where it can, lines going up into (or back from) the history.
  // A cursor that lands at the right margin is held there, or with `parksAtMargin` (as GNU
  // screen does) put at the start of the next row.
  void resizeRewrapping(int columns, bool parksAtMargin = false);

  std::string line(int row) const;  // without trailing blanks
  // The text in reverse video on the line; empty when there is none.
  std::string reversed(int row) const;
  // The lines that hold reverse video.
  std::vector<int> reversedLines() const;
  // Whether any cell of the line was written with a colour on.
  bool coloured(int row) const;
  // Whether what is written next would get a colour or reverse video.
  bool attributesOn() const { return pen_.colour || pen_.reverse; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool wrapPending() const { return wrapPending_; }
  int rows() const { return rows_; }
  std::string dump() const;

 private:
  struct Pen {
    bool reverse = false;
    bool colour = false;
  };
  struct Cell {
    std::string text = " ";  // empty: the right half of a wide character
    Pen pen;
  };
  using Line = std::vector<Cell>;
  Line blankLine() const;
  Cell& at(int row, int column);
  void put(std::string_view character, int width);
  void putByte(char byte);
  void lineFeed();
  void sequence(std::string_view parameters, char final);
  void graphicRendition(std::string_view parameters);

  int rows_;
  int columns_;
  std::vector<Line> cells_;
  std::vector<bool> wrapped_;  // the line goes on into the next one
  std::vector<Line> history_;  // lines scrolled off the top, with their wrap flags
  std::vector<bool> historyWrapped_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool wrapPending_ = false;
  Pen pen_;
  int savedRow_ = 0;
  int savedColumn_ = 0;
  Pen savedPen_;
  std::string partial_;    // an escape sequence not yet complete
  std::string character_;  // a UTF-8 character not yet complete
};
