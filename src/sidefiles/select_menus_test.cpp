#include "sidefiles/select_menus.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/fixtures.h"
#include "support/menu_screen.h"
#include "support/screen_model.h"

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

// A label ends where its line was cut at 80 bytes: what is left of a character or of a closing
// colour sequence there is not drawn; the row keeps its bytes.
TEST_F(SelectMenusTest, WhatTheCutLeftOfACharacterOrAColourIsNotDrawn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // A UTF-8 terminal, which would obey a lone C1 byte.
  keys_.setScreenColumns(80);
  const std::string wide = "\xE8\xB6\x85";  // a wide character, three bytes
  struct Case {
    const char* name;
    std::string line;
    std::string label;
  } cases[] = {
      {"two bytes of three", "a.env;" + wide + "\xE8\xB6", wide},
      {"one byte of three", "a.env;" + wide + "\xE8", wide},
      {"a whole character stays", "a.env;" + wide, wide},
      {"a lone continuation byte is no cut character", "a.env;x\x85", "x\xEF\xBF\xBD"},
      {"a colour's end cut", "a.env;\x1B[32mgreen\x1B[0", "\x1B[32mgreen\x1B[0m"},
      {"cut after its ESC", "a.env;\x1B[32mgreen\x1B", "\x1B[32mgreen\x1B[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    setRawLines({c.line});
    keys_.setScript("\r");
    EXPECT_EQ(selectForm(table_, 1), 0u);
    std::string list = shown().substr(shown().find("\r\n") + 2);
    EXPECT_EQ(list.substr(0, list.find("\r\n") + 2), c.label + "\r\n");
  }
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(table_.rows[0].label.view(), "\x1B[32mgreen\x1B");
}

// Labels on a modelled screen: one whose colour is never ended colours nothing after it, not
// the rows below, not the line after the menu, also after a cursor restore.
TEST_F(SelectMenusTest, AColourALabelLeavesOnEndsWithIt) {
  setRawLines({"g.env;\x1B[32mGreen form", "p.env;Plain form"});
  keys_.setScript("22\r");
  selectForm(table_, 2);
  console().writeLine("Reading Env file p.env");
  ScreenModel screen(10, 80);
  screen.feed(shown());
  SCOPED_TRACE(screen.dump());
  EXPECT_EQ(screen.line(1), "Green form");
  EXPECT_TRUE(screen.coloured(1));
  EXPECT_FALSE(screen.coloured(2));
  EXPECT_EQ(screen.line(3), "Reading Env file p.env");
  EXPECT_FALSE(screen.coloured(3));
  EXPECT_FALSE(screen.attributesOn());
}

}  // namespace
