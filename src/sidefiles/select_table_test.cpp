/*
 * Checks how raw list lines are split into value and label, and how a form is looked up among the
 * split rows. The fixture fills all twelve rows with marker texts; a test stores raw lines as
 * values, splits a number of rows and compares whole rows, so a label left alone is noticed as
 * well as one that was set. The lookup tests need the split first, because only then do the labels
 * hold what is searched.
 */
#include "sidefiles/select_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A plain copy of a table row, value first and then label. For an ID line this is the reverse of
// the text: "Sysop;SYSOP@HOST" is expected as {"SYSOP@HOST", "Sysop"}.
struct Row {
  std::string value;
  std::string label;
  bool operator==(const Row&) const = default;
};

// Lets a failed comparison print both texts in quotes, so that leading or trailing blanks can be
// seen.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{value \"" << row.value << "\", label \"" << row.label << "\"}";
}

// The table is shared by the whole run; every test starts from rows that show what they held.
class SelectTableTest : public testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i <= kListRows; ++i) {
      SelectRow& row = table_.rows[i];
      row.value.assign("old value " + std::to_string(i));
      row.label.assign("old label " + std::to_string(i));
    }
  }

  // Sets the value only, as reading a list does; the label stays what it was until a split
  // replaces it.
  void storeLine(std::size_t index, std::string_view line) {
    table_.rows[index].value.assign(line);
  }
  Row row(std::size_t index) const {
    const SelectRow& row = table_.rows[index];
    return Row{std::string(row.value.view()), std::string(row.label.view())};
  }
  // The leading :: is needed: inside the class the bare name means this member, which hides the
  // free function and takes no table.
  void splitFormRows(std::size_t count) { ::splitFormRows(table_, count); }
  void splitIdRows(std::size_t count) { ::splitIdRows(table_, count); }

  SelectTable table_;
};

struct SplitCase {
  std::string line;
  Row row;
};

TEST_F(SelectTableTest, FormRowsArePathThenLabel) {
  // The line with a NUL byte is built with its length, 5, because a string made from the bare
  // literal would stop at the NUL and lose the ";" and the label.
  const SplitCase cases[] = {
      {"news.env;News group", {"news.env", "News group"}},
      // Every byte up to 0x20 goes from the path, wherever it stands; the label keeps its spaces.
      {" \tmy form\x01.env \t;  Label with spaces  ", {"myform.env", "  Label with spaces  "}},
      // Bytes from 0x80 are no blanks.
      {"\x82\xA0\xFF.env;\x82\xA0", {"\x82\xA0\xFF.env", "\x82\xA0"}},
      {std::string("a\0b;x", 5), {"ab", "x"}},
      {"a;b;c", {"a", "b;c"}},
      {";Only a label", {"", "Only a label"}},
      {"path.env;", {"path.env", ""}},
      // No ";" at all: the line serves as both parts.
      {"my form.env", {"myform.env", "my form.env"}},
  };
  // Row 0 is used again for each case. That works because no line here is empty, so each split
  // rewrites both parts.
  for (const SplitCase& c : cases) {
    storeLine(0, c.line);
    splitFormRows(1);
    EXPECT_EQ(row(0), c.row) << "line \"" << c.line << "\"";
  }
}

TEST_F(SelectTableTest, AFormIsFoundByNumberByLabelOrByTheStartOfOne) {
  // The labels overlap on purpose: "Re" is a whole label and also begins "Reply" and "Report", and
  // "07 days" begins with digits. So "Rep" fits two rows, "Repo" one, and "07" is taken as the
  // number 7, past the five forms, without a look at the labels.
  const char* lines[] = {"a.env;Bulletin", "b.env;Reply", "c.env;Report", "d.env;Re",
                         "e.env;07 days"};
  for (std::size_t i = 0; i < 5; ++i) storeLine(i, lines[i]);
  splitFormRows(5);
  struct Case {
    const char* asked;
    FormMatch match;
    std::size_t row;
  } cases[] = {
      {"1", FormMatch::kFound, 0},
      {"5", FormMatch::kFound, 4},
      {"005", FormMatch::kFound, 4},
      {"6", FormMatch::kNoSuchNumber, 0},
      {"0", FormMatch::kNoSuchNumber, 0},
      {"000", FormMatch::kNoSuchNumber, 0},
      {"99999999999999999999999", FormMatch::kNoSuchNumber, 0},
      {"Bulletin", FormMatch::kFound, 0},
      {"Bull", FormMatch::kFound, 0},
      // A whole label wins over the longer ones that begin with it.
      {"Re", FormMatch::kFound, 3},
      {"Rep", FormMatch::kSeveralLabels, 0},
      {"Repo", FormMatch::kFound, 2},
      {"R", FormMatch::kSeveralLabels, 0},
      {"Reply to", FormMatch::kNoSuchLabel, 0},
      // Letter case counts; digits with anything else are a label, digits alone a number.
      {"bulletin", FormMatch::kNoSuchLabel, 0},
      {"07 days", FormMatch::kFound, 4},
      {"07", FormMatch::kNoSuchNumber, 0},
      {"", FormMatch::kNoSuchLabel, 0},
  };
  for (const Case& c : cases) {
    // Starts outside the five rows, so a match that failed to set the row would show. The row is
    // compared only for a single match: with several, the search has already stored the first of
    // them.
    std::size_t row = 6;
    EXPECT_EQ(findFormRow(table_, 5, c.asked, row), c.match) << c.asked;
    if (c.match == FormMatch::kFound) {
      EXPECT_EQ(row, c.row) << c.asked;
    }
  }
  std::size_t row = 0;
  EXPECT_EQ(findFormRow(table_, 0, "1", row), FormMatch::kNoForms);
  // Only the counted rows are forms.
  EXPECT_EQ(findFormRow(table_, 2, "Report", row), FormMatch::kNoSuchLabel);
  // The third row is filled and split, but with a count of 2 the number 3 is past the end.
  EXPECT_EQ(findFormRow(table_, 2, "3", row), FormMatch::kNoSuchNumber);
}

TEST_F(SelectTableTest, IdRowsAreLabelThenAddressWithNothingDropped) {
  const SplitCase cases[] = {
      {"Sysop;SYSOP@HOST", {"SYSOP@HOST", "Sysop"}},
      {" \tLabel \t;  address  ", {"  address  ", " \tLabel \t"}},
      {"Label;addr;more;", {"addr;more;", "Label"}},
      {";address only", {"address only", ""}},
      {"label only;", {"", "label only"}},
      {"someone", {"someone", "someone"}},
  };
  for (const SplitCase& c : cases) {
    storeLine(0, c.line);
    splitIdRows(1);
    EXPECT_EQ(row(0), c.row) << "line \"" << c.line << "\"";
  }
}

// An empty line is skipped by both splits, so its label is whatever the row held before: first the
// marker, then, after the second split, the "First" that the form split had put in row 0.
TEST_F(SelectTableTest, EmptyRowsKeepTheirOldLabel) {
  storeLine(0, "first.env;First");
  storeLine(1, "");
  storeLine(2, "third.env;Third");
  splitFormRows(3);
  EXPECT_EQ(row(0), (Row{"first.env", "First"}));
  EXPECT_EQ(row(1), (Row{"", "old label 1"}));
  EXPECT_EQ(row(2), (Row{"third.env", "Third"}));

  storeLine(0, "");
  storeLine(1, "Bob;bob@host");
  splitIdRows(2);
  EXPECT_EQ(row(0), (Row{"", "First"}));
  EXPECT_EQ(row(1), (Row{"bob@host", "Bob"}));
}

TEST_F(SelectTableTest, OnlyTheCountedRowsAreSplit) {
  for (std::size_t i = 0; i < kListRows; ++i) storeLine(i, "path " + std::to_string(i) + ";L");
  splitFormRows(2);
  EXPECT_EQ(row(1), (Row{"path1", "L"}));
  EXPECT_EQ(row(2), (Row{"path 2;L", "old label 2"}));

  // Uses the full count, so row 10 is the last one split: "path 10;L" gives the label "path 10"
  // with its blank kept, where the form split above made "path1" of "path 1".
  splitIdRows(kListRows);
  EXPECT_EQ(row(10), (Row{"L", "path 10"}));
  // The row after the last one is the ID menu's own.
  EXPECT_EQ(row(kListRows), (Row{"old value 11", "old label 11"}));
}

TEST_F(SelectTableTest, AFullLengthLineSplitsWithinItsEightyBytes) {
  const std::string label(79, 'L');
  // The ";" and 79 letters fill the 80 bytes exactly, so the longest label that can follow a ";"
  // is 79 bytes.
  storeLine(0, ";" + label);
  splitFormRows(1);
  EXPECT_EQ(row(0), (Row{"", label}));

  // With no ";" the whole line goes into both parts, so each of them must be able to hold all 80
  // bytes.
  const std::string eighty(80, 'n');
  storeLine(0, eighty);
  splitIdRows(1);
  EXPECT_EQ(row(0), (Row{eighty, eighty}));
}

}  // namespace
