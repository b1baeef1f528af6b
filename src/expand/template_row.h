#pragma once

#include <cstddef>
#include <string_view>

// A template row cut into what the expander does with it, the one reading of a row that the run
// and a check of the setup share.
struct RowPiece {
  enum class Kind {
    kText,         // bytes copied as they are
    kComment,      // a ';': the rest of the row goes (`text`); at column 0 the row leaves no line
    kCommand,      // '$' and its letter (`text`, one byte); `text` empty for a '$' ending the row
    kConsoleText,  // "$C": `text` is everything after the C, and the rest of the row goes with it
    kEnd,
  };
  Kind kind = Kind::kEnd;
  std::string_view text;
  std::size_t column = 0;  // where the piece starts in the row, from 0
};

class RowScanner {
 public:
  explicit RowScanner(std::string_view row) : row_(row) {}
  // The next piece; kEnd, again and again, once the row is used up.
  RowPiece next();

 private:
  std::string_view row_;
  std::size_t at_ = 0;
};

// What a `$C` text is, from what follows its C: the text shown, and whether both quotes are there.
struct ConsoleText {
  enum class Shape { kShown, kOpeningQuoteMissing, kClosingQuoteMissing };
  Shape shape = Shape::kShown;
  std::string_view shown;  // up to the closing quote, or to the row's end without one
};
ConsoleText readConsoleText(std::string_view afterC);
