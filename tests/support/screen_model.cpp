/*
 * Keeps a grid of cells as a terminal's screen would look after the bytes fed to it. feed() sorts
 * the bytes: control bytes act at once, those after an ESC gather in partial_ until sequence() can
 * act on them, and the rest go to putByte(), which gathers UTF-8 characters for put() to place.
 * Unfinished input is kept between calls, so a sequence or character may be split over two feeds.
 * cells_ and wrapped_ must change in step, as must history_ and historyWrapped_, since
 * resizeRewrapping() joins rows by those flags.
 */
#include "support/screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Display widths as a terminal takes them, for the characters the tests use.
int widthOf(char32_t point) {
  if ((point >= 0x0300 && point <= 0x036F) || (point >= 0x1AB0 && point <= 0x1AFF) ||
      (point >= 0x1DC0 && point <= 0x1DFF) || (point >= 0x20D0 && point <= 0x20FF) ||
      (point >= 0xFE20 && point <= 0xFE2F) || point == 0x200B) {
    return 0;
  }
  if ((point >= 0x1100 && point <= 0x115F) || (point >= 0x2E80 && point <= 0xA4CF) ||
      (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xF900 && point <= 0xFAFF) ||
      (point >= 0xFF00 && point <= 0xFF60) || (point >= 0xFFE0 && point <= 0xFFE6) ||
      (point >= 0x1F300 && point <= 0x1F64F) || (point >= 0x20000 && point <= 0x3FFFD)) {
    return 2;
  }
  return 1;
}

// The length by lead byte, or 0 for a byte that starts no multi-byte character: ASCII, a
// continuation byte, 0xC0 and 0xC1 (overlong forms only), and 0xF5 up.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char32_t codePoint(std::string_view character) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t point = static_cast<unsigned char>(character[0]) & kLeadBits[character.size()];
  for (std::size_t i = 1; i < character.size(); ++i) {
    point = (point << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  }
  return point;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

ScreenModel::ScreenModel(int rows, int columns) : rows_(rows), columns_(columns) {
  for (int row = 0; row < rows; ++row) {
    cells_.push_back(blankLine());
    wrapped_.push_back(false);
  }
}

ScreenModel::Line ScreenModel::blankLine() const {
  return Line(static_cast<std::size_t>(columns_));
}

ScreenModel::Cell& ScreenModel::at(int row, int column) {
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ScreenModel::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  cells_.resize(static_cast<std::size_t>(rows), blankLine());
  wrapped_.resize(static_cast<std::size_t>(rows), false);
  for (auto& line : cells_) line.resize(static_cast<std::size_t>(columns));
  cursorRow_ = std::min(cursorRow_, rows - 1);
  cursorColumn_ = std::min(cursorColumn_, columns - 1);
  wrapPending_ = false;
}

void ScreenModel::resizeRewrapping(int columns, bool parksAtMargin) {
  // The lines as written, history first, each joined across its wraps; and where the cursor is
  // in its line, counted in cells.
  std::vector<Line> all = history_;
  std::vector<bool> allWrapped = historyWrapped_;
  all.insert(all.end(), cells_.begin(), cells_.end());
  allWrapped.insert(allWrapped.end(), wrapped_.begin(), wrapped_.end());
  int cursorAt = static_cast<int>(history_.size()) + cursorRow_;
  std::vector<Line> logical;
  std::size_t cursorLine = 0, cursorCell = 0;
  for (std::size_t row = 0; row < all.size(); ++row) {
    bool continues = row > 0 && allWrapped[row - 1];
    if (!continues) logical.emplace_back();
    Line& line = logical.back();
    if (static_cast<int>(row) == cursorAt) {
      // Counted across the joined rows: at width 10, a cursor in column 3 of a line's second row
      // is at cell 13. A pending wrap adds one, since the cursor then stands after the last
      // character, not on it.
      cursorLine = logical.size() - 1;
      cursorCell = line.size() + static_cast<std::size_t>(cursorColumn_) + (wrapPending_ ? 1 : 0);
    }
    Line cells = all[row];
    // Blanks before a wrap lie inside the line, and dropping them would shift the text that
    // follows.
    if (!allWrapped[row]) {
      // A line's end holds nothing but what was never written.
      while (!cells.empty() && cells.back().text == " " && !cells.back().pen.reverse) {
        cells.pop_back();
      }
    }
    line.insert(line.end(), cells.begin(), cells.end());
  }
  // The trimming may have cut the line short of the cursor; blanks are put back so that the layout
  // below reaches the cursor's cell.
  if (logical[cursorLine].size() < cursorCell) logical[cursorLine].resize(cursorCell);

  // Each line laid out anew; the cursor after the cells before it.
  columns_ = columns;
  std::vector<Line> rows;
  std::vector<bool> rowsWrapped;
  int newCursorRow = 0, newCursorColumn = 0;
  bool pending = false;
  for (std::size_t number = 0; number < logical.size(); ++number) {
    const Line& line = logical[number];
    rows.push_back(blankLine());
    rowsWrapped.push_back(false);
    int column = 0;
    for (std::size_t cell = 0; cell <= line.size(); ++cell) {
      bool cursorHere = number == cursorLine && cell == cursorCell;
      // An empty text marks the right half of a wide character. It is skipped below and written
      // along with its left half, so both land on the same row.
      bool wide = cell + 1 < line.size() && line[cell + 1].text.empty();
      int width = cell == line.size() ? 0 : wide ? 2 : 1;
      if (cell < line.size() && line[cell].text.empty()) continue;
      // At width 10, a wide character due at column 9 would need 11 columns, so it moves down and
      // the last cell stays blank. The end of the line has width 0 and starts no new row, which
      // leaves a cursor there with its wrap pending.
      if (column + width > columns || (cursorHere && column == columns && cell < line.size())) {
        rowsWrapped.back() = true;
        rows.push_back(blankLine());
        rowsWrapped.push_back(false);
        column = 0;
      }
      if (cursorHere) {
        newCursorRow = static_cast<int>(rows.size()) - 1;
        pending = column == columns;
        newCursorColumn = pending ? columns - 1 : column;
      }
      if (cell == line.size()) break;
      rows.back()[static_cast<std::size_t>(column)] = line[cell];
      if (wide) rows.back()[static_cast<std::size_t>(column + 1)] = Cell{"", line[cell].pen};
      column += width;
    }
  }
  if (parksAtMargin && pending) {
    pending = false;
    newCursorColumn = 0;
    if (++newCursorRow >= static_cast<int>(rows.size())) {
      rows.push_back(blankLine());
      rowsWrapped.push_back(false);
    }
  }
  // The cursor keeps its row on the screen where it can.
  int top = std::max(0, newCursorRow - cursorRow_);
  // With the new cursor on row 7 and the old one on row 5, top is 2, so a screen of 24 rows needs
  // 26 in all. Blank rows make up what is missing; rows beyond that are not copied.
  while (static_cast<int>(rows.size()) < top + rows_) {
    rows.push_back(blankLine());
    rowsWrapped.push_back(false);
  }
  history_.assign(rows.begin(), rows.begin() + top);
  historyWrapped_.assign(rowsWrapped.begin(), rowsWrapped.begin() + top);
  cells_.assign(rows.begin() + top, rows.begin() + top + rows_);
  wrapped_.assign(rowsWrapped.begin() + top, rowsWrapped.begin() + top + rows_);
  cursorRow_ = newCursorRow - top;
  cursorColumn_ = newCursorColumn;
  wrapPending_ = pending;
}

// Moves down a row, or on the last one scrolls the top row into the history with its wrap flag.
// The column is left alone, so a caller that wants the line start sets it itself.
void ScreenModel::lineFeed() {
  if (cursorRow_ + 1 < rows_) {
    ++cursorRow_;
    return;
  }
  history_.push_back(cells_.front());
  historyWrapped_.push_back(wrapped_.front());
  cells_.erase(cells_.begin());
  wrapped_.erase(wrapped_.begin());
  cells_.push_back(blankLine());
  wrapped_.push_back(false);
}

void ScreenModel::put(std::string_view character, int width) {
  if (width == 0) {
    // A mark goes into the cell of the character before it.
    int column = wrapPending_ ? cursorColumn_ : cursorColumn_ - 1;
    if (column < 0) return;
    // An empty cell is the right half of a wide character; the mark belongs to the left half.
    if (at(cursorRow_, column).text.empty() && column > 0) --column;
    at(cursorRow_, column).text += character;
    return;
  }
  if (wrapPending_ || cursorColumn_ + width > columns_) {
    // Flagged before the line feed, which on the last row shifts the rows up; afterwards
    // cursorRow_ would name the fresh blank row.
    wrapped_[static_cast<std::size_t>(cursorRow_)] = true;
    cursorColumn_ = 0;
    lineFeed();
    wrapPending_ = false;
  }
  at(cursorRow_, cursorColumn_) = Cell{std::string(character), pen_};
  if (width == 2) at(cursorRow_, cursorColumn_ + 1) = Cell{"", pen_};
  if (cursorColumn_ + width < columns_) {
    cursorColumn_ += width;
  } else {
    cursorColumn_ = columns_ - 1;
    wrapPending_ = true;
  }
}

void ScreenModel::putByte(char byte) {
  auto c = static_cast<unsigned char>(byte);
  if (!character_.empty()) {
    if ((c & 0xC0) == 0x80) {
      character_ += byte;
      if (character_.size() == sequenceLength(static_cast<unsigned char>(character_[0]))) {
        std::string whole = std::move(character_);
        character_.clear();
        put(whole, widthOf(codePoint(whole)));
      }
      return;
    }
    // A byte that is no continuation breaks off the unfinished character: one replacement stands
    // for what was gathered, then the byte is handled afresh. C3 41 shows U+FFFD and then A.
    character_.clear();
    put(kReplacement, 1);
  }
  if (c < 0x80) {
    put(std::string_view(&byte, 1), 1);
  } else if (sequenceLength(c) > 0) {
    character_ = std::string(1, byte);
  } else {
    put(kReplacement, 1);
  }
}

void ScreenModel::graphicRendition(std::string_view parameters) {
  std::size_t at = 0;
  // With <=, an empty list, or the empty end after a last semicolon, still counts as one
  // parameter, which resets as 0 does. Then at becomes size + 1 and the loop ends.
  while (at <= parameters.size()) {
    std::size_t end = std::min(parameters.find(';', at), parameters.size());
    std::string_view parameter = parameters.substr(at, end - at);
    if (parameter.find_first_not_of("0123456789") != std::string_view::npos) {
      ADD_FAILURE() << "the screen model does not know SGR " << std::string(parameters);
      return;
    }
    if (parameter.empty() || parameter == "0") {
      pen_ = Pen{};
    } else if (parameter == "7") {
      pen_.reverse = true;
    } else if (parameter == "27") {
      pen_.reverse = false;
    } else {
      pen_.colour = true;
    }
    at = end + 1;
  }
}

void ScreenModel::sequence(std::string_view parameters, char final) {
  // Without the pending wrap the cursor stands on the last column itself, so the next character
  // overwrites that cell unless the sequence moves the cursor.
  wrapPending_ = false;
  auto eraseLine = [&](int row, int from) {
    for (int column = from; column < columns_; ++column) at(row, column) = Cell{};
    // Erasing the end of a row also cuts its join to the next, so a later re-wrap takes the two as
    // separate lines.
    wrapped_[static_cast<std::size_t>(row)] = false;
  };
  bool numeric = parameters.find_first_not_of("0123456789") == std::string_view::npos;
  // No number means one step. Parameters that are not a number get 1 too, only to keep them from
  // stoi; the branches that use count test numeric first.
  int count = parameters.empty() || !numeric ? 1 : std::stoi(std::string(parameters));
  if (final == 'A' && numeric) {
    cursorRow_ = std::max(cursorRow_ - count, 0);
  } else if (final == 'B' && numeric) {
    cursorRow_ = std::min(cursorRow_ + count, rows_ - 1);
  } else if (final == 'C' && numeric) {
    cursorColumn_ = std::min(cursorColumn_ + count, columns_ - 1);
  } else if (final == 's' && parameters.empty()) {
    savedRow_ = cursorRow_;
    savedColumn_ = cursorColumn_;
    savedPen_ = pen_;
  } else if (final == 'u' && parameters.empty()) {
    cursorRow_ = savedRow_;
    cursorColumn_ = savedColumn_;
    pen_ = savedPen_;
  } else if (final == 'm') {
    graphicRendition(parameters);
  } else if (final == 'K' && parameters.empty()) {
    eraseLine(cursorRow_, cursorColumn_);
  } else if (final == 'J' && (parameters.empty() || parameters == "0")) {
    eraseLine(cursorRow_, cursorColumn_);
    for (int row = cursorRow_ + 1; row < rows_; ++row) eraseLine(row, 0);
  } else if (final == 'H' && parameters.empty()) {
    cursorRow_ = cursorColumn_ = 0;
  } else {
    ADD_FAILURE() << "the screen model does not know ESC [" << std::string(parameters) << final;
  }
}

void ScreenModel::feed(std::string_view bytes) {
  for (char byte : bytes) {
    if (!partial_.empty()) {
      partial_ += byte;
      // The second byte is not tested as a final byte, since '[' itself lies in the range 0x40 to
      // 0x7E and would end the sequence at once.
      if (partial_.size() == 2) {
        if (byte != '[') ADD_FAILURE() << "a lone ESC reached the screen";
        continue;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        // Three characters are not parameters: ESC, '[' and the final byte. ESC[12A is five long,
        // which leaves 12.
        std::string parameters = partial_.substr(2, partial_.size() - 3);
        partial_.clear();
        sequence(parameters, byte);
      }
      continue;
    }
    auto c = static_cast<unsigned char>(byte);
    // A control byte breaks off an unfinished character, whose replacement must be placed before
    // the control byte moves the cursor.
    if (c < 0x20 && !character_.empty()) {
      character_.clear();
      put(kReplacement, 1);
    }
    if (byte == '\x1B') {
      partial_ = "\x1B";
    } else if (byte == '\r') {
      cursorColumn_ = 0;
      wrapPending_ = false;
    } else if (byte == '\n') {
      wrapPending_ = false;
      lineFeed();
    } else if (byte == '\b') {
      // No reverse wrap: Backspace stays on its row.
      if (!wrapPending_ && cursorColumn_ > 0) --cursorColumn_;
      wrapPending_ = false;
    } else if (byte == '\x07') {
      // The bell shows nothing.
    } else if (c < 0x20) {
      ADD_FAILURE() << "control byte " << int(byte) << " reached the screen";
    } else {
      putByte(byte);
    }
  }
}

std::string ScreenModel::line(int row) const {
  std::string text;
  std::size_t end = 0;
  for (const Cell& cell : cells_[static_cast<std::size_t>(row)]) {
    text += cell.text;
    if (cell.text != " " && !cell.text.empty()) end = text.size();
  }
  return text.substr(0, end);
}

std::string ScreenModel::reversed(int row) const {
  std::string text;
  for (const Cell& cell : cells_[static_cast<std::size_t>(row)]) {
    if (cell.pen.reverse) text += cell.text;
  }
  return text;
}

std::vector<int> ScreenModel::reversedLines() const {
  std::vector<int> lines;
  for (int row = 0; row < rows_; ++row) {
    // reversed() keeps blanks, so a row whose only reverse video is a space is listed too.
    if (!reversed(row).empty()) lines.push_back(row);
  }
  return lines;
}

bool ScreenModel::coloured(int row) const {
  const Line& line = cells_[static_cast<std::size_t>(row)];
  return std::any_of(line.begin(), line.end(), [](const Cell& cell) { return cell.pen.colour; });
}

std::string ScreenModel::dump() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    // A row "ab" with b highlighted and the cursor on it comes out as ">ab|b".
    text += (row == cursorRow_ ? ">" : " ") + line(row) + "|" + reversed(row) + "\n";
  }
  return text;
}
