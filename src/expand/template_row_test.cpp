/*
 * Checks how RowScanner cuts a row into pieces and how readConsoleText judges quoted text.
 * piecesOf calls the scanner until it yields the end piece and joins the results, so one string
 * comparison covers kind, order and start column.
 */
#include "expand/template_row.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pieces of a row in a short notation: T(text) ;(comment) $x $ C(after C), joined by '|'.
std::string piecesOf(std::string_view row) {
  std::string out;
  RowScanner scanner(row);
  for (RowPiece piece = scanner.next(); piece.kind != RowPiece::Kind::kEnd;
       piece = scanner.next()) {
    if (!out.empty()) out += '|';
    out += std::to_string(piece.column) + ':';
    switch (piece.kind) {
      case RowPiece::Kind::kText:
        out += "T(" + std::string(piece.text) + ")";
        break;
      case RowPiece::Kind::kComment:
        out += ";(" + std::string(piece.text) + ")";
        break;
      case RowPiece::Kind::kCommand:
        out += "$" + std::string(piece.text);
        break;
      case RowPiece::Kind::kConsoleText:
        out += "C(" + std::string(piece.text) + ")";
        break;
      // The loop stops at the end piece, so the switch does not meet it.
      case RowPiece::Kind::kEnd:
        break;
    }
  }
  return out;
}

// In $$$;x the first two bytes are one command and $; at column 2 is the next, so that semicolon
// opens no comment and x at column 4 is plain text. A lone $ ending a row is a command with empty
// text.
TEST(TemplateRowTest, RowsCutIntoPieces) {
  const struct {
    const char* row;
    const char* pieces;
  } cases[] = {
      {"", ""},
      {"plain", "0:T(plain)"},
      {"; all comment", "0:;( all comment)"},
      {"by the secretary; costs 5$$", "0:T(by the secretary)|16:;( costs 5$$)"},
      {"To: $@", "0:T(To: )|4:$@"},
      {"$$$;x", "0:$$|2:$;|4:T(x)"},
      {"a $", "0:T(a )|2:$"},
      {"$C\"hi\" rest ; $Q", "0:C(\"hi\" rest ; $Q)"},
      {"x$cno", "0:T(x)|1:C(no)"},
      {"$ $\x1b", "0:$ |2:$\x1b"},
  };
  for (const auto& c : cases) EXPECT_EQ(piecesOf(c.row), c.pieces) << c.row;
}

// What follows the closing quote is dropped; without a closing quote the text is still handed
// back.
TEST(TemplateRowTest, ConsoleTextShapes) {
  EXPECT_EQ(readConsoleText("\"shown\" ignored").shown, "shown");
  EXPECT_EQ(readConsoleText("\"shown\"").shape, ConsoleText::Shape::kShown);
  EXPECT_EQ(readConsoleText("").shape, ConsoleText::Shape::kOpeningQuoteMissing);
  EXPECT_EQ(readConsoleText("note").shape, ConsoleText::Shape::kOpeningQuoteMissing);
  ConsoleText half = readConsoleText("\"half");
  EXPECT_EQ(half.shape, ConsoleText::Shape::kClosingQuoteMissing);
  EXPECT_EQ(half.shown, "half");
}

}  // namespace
