#include "console/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_input.h"
#include "support/bytes.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"
#include "support/fixtures.h"
#include "support/menu_screen.h"

namespace {

constexpr char kPause = FakeTerminal::kPause;
const char kDownKeys[] = {0x0A, 'P', '7', ' ', '2'};
const char kUpKeys[] = {0x0B, 'H', '4', '8'};

class MenuTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    setLabels({"Alpha", "Bravo", "Charlie"});
  }

  void setLabels(const std::vector<std::string>& labels) { labels_ = labels; }

  // The labels of rows 0 to `last`, as a caller lends them.
  std::vector<std::string_view> labels(int last) const {
    return std::vector<std::string_view>(labels_.begin(), labels_.begin() + last + 1);
  }
  void printLabels(int last) const { ::printLabels(labels(last)); }

  // Runs the menu over rows 0 to `last` with the keys given.
  int select(int last, const std::string& script) {
    resetConsoleInput();
    files_.standardOutput().clear();
    keys_.setScript(script);
    return static_cast<int>(selectRow(labels(last)));
  }

 private:
  std::vector<std::string> labels_;
};

TEST_F(MenuTest, TheHeadingComesBeforeTheLabels) {
  keys_.setScript("2\r");
  const std::vector<std::string_view> shownLabels = labels(1);
  EXPECT_EQ(chooseFromMenu("Pick one", shownLabels), 1u);
  EXPECT_EQ(shown(), "Pick one\r\nAlpha\r\nBravo\r\n" + up(2) + highlighted("Alpha") +
                         normal("Alpha") + down(1) + highlighted("Bravo") + highlighted("Bravo") +
                         down(1));
}

TEST_F(MenuTest, LabelsArePrintedOneALine) {
  printLabels(0);
  EXPECT_EQ(shown(), "Alpha\r\n");

  files_.standardOutput().clear();
  std::vector<std::string> labels;
  std::string expected;
  for (int i = 0; i <= 10; ++i) {
    labels.push_back(i == 5 ? "" : "label " + std::to_string(i));
    expected += labels.back() + "\r\n";
  }
  setLabels(labels);
  printLabels(10);
  EXPECT_EQ(shown(), expected);
}

TEST_F(MenuTest, EnterAtOnceChoosesTheFirstRow) {
  EXPECT_EQ(select(2, "\r"), 0);
  EXPECT_EQ(shown(), highlighted("Alpha") + highlighted("Alpha") + down(3));
}

TEST_F(MenuTest, EveryDownKeyMovesOneRowDown) {
  for (char key : kDownKeys) {
    SCOPED_TRACE(static_cast<int>(key));
    EXPECT_EQ(select(2, std::string(1, key) + "\r"), 1);
    EXPECT_EQ(shown(), highlighted("Alpha") + normal("Alpha") + down(1) + highlighted("Bravo") +
                           highlighted("Bravo") + down(2));
  }
}

TEST_F(MenuTest, EveryUpKeyMovesOneRowUp) {
  for (char key : kUpKeys) {
    SCOPED_TRACE(static_cast<int>(key));
    EXPECT_EQ(select(2, std::string("2") + key + "\r"), 0);
    EXPECT_EQ(shown(), highlighted("Alpha") + normal("Alpha") + down(1) + highlighted("Bravo") +
                           normal("Bravo") + up(1) + highlighted("Alpha") + highlighted("Alpha") +
                           down(3));
  }
}

TEST_F(MenuTest, UpOnTheFirstRowWrapsToTheLast) {
  for (char key : kUpKeys) {
    SCOPED_TRACE(static_cast<int>(key));
    EXPECT_EQ(select(2, std::string(1, key) + "\r"), 2);
    EXPECT_EQ(shown(), highlighted("Alpha") + normal("Alpha") + down(3) + up(1) +
                           highlighted("Charlie") + highlighted("Charlie") + down(1));
  }
}

TEST_F(MenuTest, DownOnTheLastRowWrapsToTheFirst) {
  EXPECT_EQ(select(2, "222\r"), 0);
  EXPECT_EQ(shown(), highlighted("Alpha") + normal("Alpha") + down(1) + highlighted("Bravo") +
                         normal("Bravo") + down(1) + highlighted("Charlie") + normal("Charlie") +
                         up(3) + down(1) + highlighted("Alpha") + highlighted("Alpha") + down(3));
}

TEST_F(MenuTest, OtherKeysOnlyRedrawTheRow) {
  const std::string scripts[] = {
      std::string(1, '\0'),         "p", "h", "j", "k", "x", "9", "1", "3", "5", "6", "\x03", "\t",
      std::string("\x1B") + kPause,
  };
  for (const std::string& key : scripts) {
    SCOPED_TRACE(printable(key));
    EXPECT_EQ(select(2, key + "\r"), 0);
    EXPECT_EQ(shown(), repeated(highlighted("Alpha"), 3) + down(3));
  }
}

// Terminal arrows arrive as 0 and the scan code: the 0 only redraws, the scan code moves.
TEST_F(MenuTest, ThePcArrowsMoveExactlyOneRow) {
  const std::string downArrows[] = {"\x1B[B", "\x1BOB", std::string("\0\x50", 2)};
  for (const std::string& arrow : downArrows) {
    SCOPED_TRACE(printable(arrow));
    EXPECT_EQ(select(2, arrow + "\r"), 1);
    EXPECT_EQ(shown(), highlighted("Alpha") + highlighted("Alpha") + normal("Alpha") + down(1) +
                           highlighted("Bravo") + highlighted("Bravo") + down(2));
  }
  const std::string upArrows[] = {"\x1B[A", "\x1BOA", std::string("\0\x48", 2)};
  for (const std::string& arrow : upArrows) {
    SCOPED_TRACE(printable(arrow));
    EXPECT_EQ(select(2, arrow + "\r"), 2);
    EXPECT_EQ(shown(), highlighted("Alpha") + highlighted("Alpha") + normal("Alpha") + down(3) +
                           up(1) + highlighted("Charlie") + highlighted("Charlie") + down(1));
  }
  // Left and Right give scan codes that are no menu keys.
  EXPECT_EQ(select(2, "\x1B[D\x1B[C\r"), 0);
  EXPECT_EQ(shown(), repeated(highlighted("Alpha"), 6) + down(3));
}

TEST_F(MenuTest, EnterLeavesTheCursorBelowTheList) {
  std::vector<std::string> labels;
  for (int i = 0; i <= 10; ++i) labels.push_back("row " + std::to_string(i));
  setLabels(labels);
  EXPECT_EQ(select(10, "\r"), 0);
  EXPECT_EQ(shown(), highlighted("row 0") + highlighted("row 0") + down(11));

  EXPECT_EQ(select(10, "8\r"), 10);
  EXPECT_EQ(shown(), highlighted("row 0") + normal("row 0") + down(11) + up(1) +
                         highlighted("row 10") + highlighted("row 10") + down(1));
}

TEST_F(MenuTest, AOneRowMenuKeepsItsRow) {
  EXPECT_EQ(select(0, "2\r"), 0);
  EXPECT_EQ(shown(), highlighted("Alpha") + normal("Alpha") + up(1) + down(1) +
                         highlighted("Alpha") + highlighted("Alpha") + down(1));
  EXPECT_EQ(select(0, "8\r"), 0);
  EXPECT_EQ(shown(), highlighted("Alpha") + normal("Alpha") + down(1) + up(1) +
                         highlighted("Alpha") + highlighted("Alpha") + down(1));
}

// On a terminal a label as wide as the screen would wrap, so it is cut to the width less one.
TEST_F(MenuTest, WideLabelsAreCutOnATerminal) {
  struct Case {
    int columns;
    std::size_t length;
    std::size_t shownLength;
  } cases[] = {{20, 25, 19}, {20, 20, 19}, {20, 19, 19}, {80, 80, 79}, {0, 80, 80}};
  std::string label;
  for (int i = 0; label.size() < 80; ++i) label += static_cast<char>('a' + i % 26);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, " << c.length << " bytes");
    keys_.setScreenColumns(c.columns);
    setLabels({label.substr(0, c.length)});
    std::string cut = label.substr(0, c.shownLength);
    files_.standardOutput().clear();
    printLabels(0);
    EXPECT_EQ(shown(), cut + "\r\n");
    EXPECT_EQ(select(0, "\r"), 0);
    EXPECT_EQ(shown(), highlighted(cut) + highlighted(cut) + down(1));
  }
}

}  // namespace
