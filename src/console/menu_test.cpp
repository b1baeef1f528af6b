#include "console/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fake_file_system.h"
#include "console/console_input.h"
#include "console/fake_terminal.h"
#include "sidefiles/select_table.h"
#include "support/bytes.h"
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

  static void setLabels(const std::vector<std::string>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i) selectTable().rows[i].label.assign(labels[i]);
  }
  static void setRawLines(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      selectTable().rows[i].value.assign(lines[i]);
      selectTable().rows[i].label.assign("not split");
    }
  }

  // Runs the menu over rows 0 to `last` with the keys given.
  std::int16_t select(std::int16_t last, const std::string& script) {
    resetConsoleInput();
    files_.standardOutput().clear();
    keys_.setScript(script);
    return selectRow(last);
  }
};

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

TEST_F(MenuTest, TheFormMenuShowsLabelsAndGivesThePath) {
  setRawLines({"forms/a.env;Plain letter", " forms/b.env\t;Report"});
  keys_.setScript("2\r");
  EXPECT_EQ(selectForm(2), 1);
  EXPECT_EQ(shown(), "Select form by Cursor or Pad(2,8)\r\nPlain letter\r\nReport\r\n" + up(2) +
                         highlighted("Plain letter") + normal("Plain letter") + down(1) +
                         highlighted("Report") + highlighted("Report") + down(1));
  EXPECT_EQ(selectTable().rows[1].value.view(), "forms/b.env");
}

TEST_F(MenuTest, TheIdMenuEndsWithCancel) {
  setRawLines({"Alice;alice@example.org"});
  keys_.setScript("2\r");
  EXPECT_EQ(selectId(1), 1);
  EXPECT_EQ(shown(), "Select \"To :\" by Cursor or Pad(2,8)\r\nAlice\r\nCANCEL\r\n" + up(2) +
                         highlighted("Alice") + normal("Alice") + down(1) + highlighted("CANCEL") +
                         highlighted("CANCEL") + down(1));
  EXPECT_EQ(selectTable().rows[1].value.view(), "?");
  EXPECT_EQ(selectTable().rows[0].value.view(), "alice@example.org");
}

// A full list of eleven: all are offered, and CANCEL gets a row of its own after them.
TEST_F(MenuTest, AnElevenEntryIdListShowsAllAndCancel) {
  std::vector<std::string> lines;
  std::string listed;
  for (int i = 0; i <= 10; ++i) {
    lines.push_back("Name " + std::to_string(i) + ";addr" + std::to_string(i) + "@example.org");
    listed += "Name " + std::to_string(i) + "\r\n";
  }
  setRawLines(lines);
  keys_.setScript("8\r");
  EXPECT_EQ(selectId(11), 11);
  EXPECT_EQ(shown(), "Select \"To :\" by Cursor or Pad(2,8)\r\n" + listed + "CANCEL\r\n" + up(12) +
                         highlighted("Name 0") + normal("Name 0") + down(12) + up(1) +
                         highlighted("CANCEL") + highlighted("CANCEL") + down(1));
  EXPECT_EQ(selectTable().rows[11].value.view(), "?");
  EXPECT_EQ(selectTable().rows[10].value.view(), "addr10@example.org");
  EXPECT_EQ(selectTable().rows[10].label.view(), "Name 10");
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
