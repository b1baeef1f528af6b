/*
 * Cuts a template row into pieces and reads the quoted text of a `$C`. The pieces are views into
 * the caller's row, which must outlive them.
 */
#include "expand/template_row.h"

RowPiece RowScanner::next() {
  RowPiece piece;
  piece.column = at_;
  if (at_ >= row_.size()) return piece;
  char c = row_[at_];
  if (c == ';') {
    piece.kind = RowPiece::Kind::kComment;
    piece.text = row_.substr(at_ + 1);
    at_ = row_.size();
    return piece;
  }
  if (c != '$') {
    // The byte at `at_` is neither mark, so the piece is never empty and the scan moves on: "ab;c"
    // gives "ab", then the comment.
    std::size_t end = row_.find_first_of(";$", at_);
    if (end == std::string_view::npos) end = row_.size();
    piece.kind = RowPiece::Kind::kText;
    piece.text = row_.substr(at_, end - at_);
    at_ = end;
    return piece;
  }
  // Must come before the letter is read, which would lie past the row's end.
  if (at_ + 1 == row_.size()) {
    piece.kind = RowPiece::Kind::kCommand;
    at_ = row_.size();
    return piece;
  }
  char letter = row_[at_ + 1];
  if (letter == 'C' || letter == 'c') {
    piece.kind = RowPiece::Kind::kConsoleText;
    piece.text = row_.substr(at_ + 2);
    at_ = row_.size();
    return piece;
  }
  piece.kind = RowPiece::Kind::kCommand;
  piece.text = row_.substr(at_ + 1, 1);
  at_ += 2;
  return piece;
}

ConsoleText readConsoleText(std::string_view afterC) {
  ConsoleText text;
  if (afterC.empty() || afterC[0] != '"') {
    text.shape = ConsoleText::Shape::kOpeningQuoteMissing;
    return text;
  }
  std::string_view rest = afterC.substr(1);
  std::size_t quote = rest.find('"');
  if (quote == std::string_view::npos) {
    text.shape = ConsoleText::Shape::kClosingQuoteMissing;
    text.shown = rest;
    return text;
  }
  // Whatever follows the closing quote is dropped: `"one"after` shows "one".
  text.shown = rest.substr(0, quote);
  return text;
}
