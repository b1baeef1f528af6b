#include "sidefiles/select_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/menu_screen.h"

namespace {

// The menus over a list just read: its raw lines in the table, split when the menu opens.
class SelectMenusTest : public FakeRunTest {
 protected:
  void setRawLines(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      table_.rows[i].value.assign(lines[i]);
      table_.rows[i].label.assign("not split");
    }
  }

  SelectTable table_;
};

TEST_F(SelectMenusTest, TheFormMenuShowsLabelsAndGivesThePath) {
  setRawLines({"forms/a.env;Plain letter", " forms/b.env\t;Report"});
  keys_.setScript("2\r");
  EXPECT_EQ(selectForm(table_, 2), 1u);
  EXPECT_EQ(shown(), "Select form by Cursor or Pad(2,8)\r\nPlain letter\r\nReport\r\n" + up(2) +
                         highlighted("Plain letter") + normal("Plain letter") + down(1) +
                         highlighted("Report") + highlighted("Report") + down(1));
  EXPECT_EQ(table_.rows[1].value.view(), "forms/b.env");
}

TEST_F(SelectMenusTest, TheIdMenuEndsWithCancel) {
  setRawLines({"Alice;alice@example.org"});
  keys_.setScript("2\r");
  EXPECT_EQ(selectId(table_, 1), 1u);
  EXPECT_EQ(shown(), "Select \"To :\" by Cursor or Pad(2,8)\r\nAlice\r\nCANCEL\r\n" + up(2) +
                         highlighted("Alice") + normal("Alice") + down(1) + highlighted("CANCEL") +
                         highlighted("CANCEL") + down(1));
  EXPECT_EQ(table_.rows[1].value.view(), "?");
  EXPECT_EQ(table_.rows[0].value.view(), "alice@example.org");
}

// A full list of eleven: all are offered, and CANCEL gets a row of its own after them.
TEST_F(SelectMenusTest, AnElevenEntryIdListShowsAllAndCancel) {
  std::vector<std::string> lines;
  std::string listed;
  for (int i = 0; i <= 10; ++i) {
    lines.push_back("Name " + std::to_string(i) + ";addr" + std::to_string(i) + "@example.org");
    listed += "Name " + std::to_string(i) + "\r\n";
  }
  setRawLines(lines);
  keys_.setScript("8\r");
  EXPECT_EQ(selectId(table_, 11), 11u);
  EXPECT_EQ(shown(), "Select \"To :\" by Cursor or Pad(2,8)\r\n" + listed + "CANCEL\r\n" + up(12) +
                         highlighted("Name 0") + normal("Name 0") + down(12) + up(1) +
                         highlighted("CANCEL") + highlighted("CANCEL") + down(1));
  EXPECT_EQ(table_.rows[11].value.view(), "?");
  EXPECT_EQ(table_.rows[10].value.view(), "addr10@example.org");
  EXPECT_EQ(table_.rows[10].label.view(), "Name 10");
}

}  // namespace
