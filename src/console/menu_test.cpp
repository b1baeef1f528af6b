#include "console/menu.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/console.h"
#include "console/console_input.h"
#include "support/bytes.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"
#include "support/fixtures.h"
#include "support/menu_screen.h"
#include "support/run_to_end.h"
#include "support/screen_model.h"

namespace {

constexpr char kPause = FakeTerminal::kPause;
constexpr char kResize = FakeTerminal::kResize;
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
      std::string(1, '\0'),         "p", "h", "j", "k", "x", "9", "1", "3", "5", "6", "\t",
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

// A coloured label is cut by the columns it shows, and its colour still ends after the cut.
TEST_F(MenuTest, ACutColourLabelKeepsItsSequencesWhole) {
  const std::string red = "\x1B[1;31m";
  const std::string off = "\x1B[0m";
  keys_.setScreenColumns(20);
  setLabels({red + std::string(30, 'r') + off, "next"});
  const std::string cut = red + std::string(19, 'r') + off;
  printLabels(1);
  EXPECT_EQ(printable(shown()), printable(cut + "\r\nnext\r\n"));
  EXPECT_EQ(select(1, "2\r"), 1);
  EXPECT_EQ(printable(shown()), printable(highlighted(cut) + normal(cut) + down(1) +
                                          highlighted("next") + highlighted("next") + down(1)));
}

// Ctrl-Z on a terminal: the cursor goes below the list, all of it shown, before the stop; the
// continue draws the menu anew at the top with the highlight where it was.
TEST_F(MenuTest, AStopLeavesTheListAndTheContinueDrawsItAgain) {
  keys_.setInputIsTerminal(true);
  std::string atStop;
  keys_.watchStops([&] { atStop = files_.standardOutput(); });
  EXPECT_EQ(select(2, "2\x1A\r"), 1);
  EXPECT_EQ(keys_.stops(), 1);
  EXPECT_EQ(atStop,
            highlighted("Alpha") + normal("Alpha") + down(1) + highlighted("Bravo") + down(2));
  EXPECT_EQ(shown(), atStop + "\x1B[0m\x1B[H\x1B[JAlpha\r\nBravo\r\nCharlie\r\n" + up(3) + down(1) +
                         highlighted("Bravo") + highlighted("Bravo") + down(2));
}

TEST_F(MenuTest, CtrlCIsABreak) {
  const std::string scripts[] = {"\x03", "2\x03"};
  for (const std::string& script : scripts) {
    SCOPED_TRACE(printable(script));
    Ending ending = runToEnd(files_, {}, [&] { select(2, script); });
    EXPECT_EQ(ending.exitCode, 255);
    // The cursor goes below the list, so that the last lines do not overwrite it.
    std::string expected = script.size() == 1 ? highlighted("Alpha") + down(3)
                                              : highlighted("Alpha") + normal("Alpha") + down(1) +
                                                    highlighted("Bravo") + down(2);
    EXPECT_EQ(ending.console, expected);
  }
}

// The menu on a modelled screen: after every key, and at every size, the screen must show the
// heading, then consecutive labels one a line, exactly one of them in reverse video with the
// cursor at its start; Enter must choose that one and leave the cursor below the list.
class MenuOnScreenTest : public MenuTest {
 protected:
  void open(int rows, int columns, const std::vector<std::string>& labels) {
    setLabels(labels);
    labelTexts_ = labels;
    screen_ = std::make_unique<ScreenModel>(rows, columns);
    fed_ = 0;
    keys_.setScreenRows(rows);
    keys_.setScreenColumns(columns);
    // Earlier output fills part of the screen, as the banner and the notes do.
    for (int i = 0; i < 4; ++i) console().writeLine("earlier line " + std::to_string(i));
    keys_.watchReads([this] { look(); });
    keys_.watchResizes([this](int newColumns, int newRows) {
      look();
      screen_->resize(newRows, newColumns);
      columns_ = newColumns;
    });
    columns_ = columns;
  }

  std::size_t choose(const std::string& script) {
    keys_.setScript(script);
    resetConsoleInput();
    std::vector<std::string_view> views(labelTexts_.begin(), labelTexts_.end());
    std::size_t chosen = chooseFromMenu("Pick a form", views);
    feedScreen();
    return chosen;
  }

  // Every reverse-video text seen while the menu waited, one per read.
  std::vector<std::string> highlights_;
  std::unique_ptr<ScreenModel> screen_;

 private:
  void feedScreen() {
    const std::string& out = files_.standardOutput();
    screen_->feed(std::string_view(out).substr(fed_));
    fed_ = out.size();
  }

  // What the screen shows while the menu waits for a key.
  void look() {
    feedScreen();
    SCOPED_TRACE(screen_->dump());
    std::vector<int> lines = screen_->reversedLines();
    ASSERT_EQ(lines.size(), 1u);
    int cursor = screen_->cursorRow();
    ASSERT_EQ(lines[0], cursor);
    EXPECT_EQ(screen_->cursorColumn(), 0);
    std::string shown = screen_->line(cursor);
    EXPECT_EQ(screen_->reversed(cursor), shown);
    EXPECT_LT(shown.size(), static_cast<std::size_t>(columns_));
    // The labels shown stand in order under the heading, each cut to the screen.
    int heading = 0;
    while (heading < screen_->rows() && screen_->line(heading) != "Pick a form") ++heading;
    ASSERT_LT(heading, screen_->rows());
    auto first = std::find_if(labelTexts_.begin(), labelTexts_.end(), [&](const std::string& l) {
      return l.substr(0, width()) == screen_->line(heading + 1);
    });
    ASSERT_NE(first, labelTexts_.end());
    for (int line = heading + 1; line < screen_->rows() && first != labelTexts_.end(); ++line) {
      if (screen_->line(line).empty()) break;
      EXPECT_EQ(screen_->line(line), first->substr(0, width())) << "line " << line;
      ++first;
    }
    highlights_.push_back(shown);
  }

  // What an ASCII label keeps on the screen.
  std::size_t width() const { return static_cast<std::size_t>(columns_ - 1); }

  std::vector<std::string> labelTexts_;
  std::size_t fed_ = 0;
  int columns_ = 0;
};

std::vector<std::string> numberedForms(int count) {
  std::vector<std::string> labels;
  for (int i = 1; i <= count; ++i) labels.push_back("Form number " + std::to_string(i));
  return labels;
}

TEST_F(MenuOnScreenTest, AMenuTallerThanTheWindowScrollsToTheHighlight) {
  struct Case {
    const char* keys;
    std::size_t chosen;
  } cases[] = {
      {"", 0},   {"2222222", 7}, {"22222222", 8},   {"2222222222", 10}, {"22222222222", 0},
      {"8", 10}, {"88", 9},      {"8888888888", 1}, {"22222222228", 9}, {"2222222222222", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    files_.standardOutput().clear();
    highlights_.clear();
    open(10, 80, numberedForms(11));
    std::size_t chosen = choose(std::string(c.keys) + "\r");
    EXPECT_EQ(chosen, c.chosen);
    ASSERT_FALSE(highlights_.empty());
    EXPECT_EQ(highlights_.back(), "Form number " + std::to_string(c.chosen + 1));
    // Enter leaves the chosen row in reverse video and the cursor on the line below the list.
    std::vector<int> lines = screen_->reversedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(screen_->reversed(lines[0]), highlights_.back());
    EXPECT_EQ(screen_->line(screen_->cursorRow()), "");
    EXPECT_FALSE(screen_->line(screen_->cursorRow() - 1).empty());
  }
}

TEST_F(MenuOnScreenTest, AResizeDrawsTheMenuAnewWithTheSameChoice) {
  const std::vector<std::string> labels = {
      "Plain note", "Club circular for every member of the board and the committee",
      "Reply form with the quoted text below a line of dashes", "Short"};
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::pair<int, int>> sizes;  // columns, rows
    std::size_t chosen;
  } cases[] = {
      {"narrower and back",
       "2" + std::string(1, kResize) + "2" + kResize + "\r",
       {{30, 24}, {80, 24}},
       2},
      {"fewer rows than the menu, then more",
       "888" + std::string(1, kResize) + "8" + kResize + "\r",
       {{30, 4}, {80, 24}},
       0},
      {"two changes before a key",
       std::string("2") + kResize + kResize + "2\r",
       {{40, 5}, {20, 3}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_.standardOutput().clear();
    highlights_.clear();
    open(24, 80, labels);
    for (auto [columns, rows] : c.sizes) keys_.queueResize(columns, rows);
    EXPECT_EQ(choose(c.script), c.chosen);
    ASSERT_FALSE(highlights_.empty());
    EXPECT_EQ(labels[c.chosen].substr(0, highlights_.back().size()), highlights_.back());
    EXPECT_EQ(screen_->line(screen_->cursorRow()), "");
  }
}

// The cut falls on a character boundary by display columns, the same at every drawing.
TEST_F(MenuTest, LabelsAreCutByDisplayColumnsAtEveryDrawing) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::string twoByte, halfWidth;
  for (int i = 0; i < 40; ++i) twoByte += "é";
  for (int i = 0; i < 40; ++i) halfWidth += "ｱ";
  const std::string wide = "個人あてのメッセージ日本語のラベル";
  const std::vector<std::string> labels = {std::string(40, 'a'), twoByte, halfWidth, wide};
  const std::vector<std::string> cuts = {std::string(29, 'a'), twoByte.substr(0, 58),
                                         halfWidth.substr(0, 87), wide.substr(0, 42)};
  keys_.setScreenColumns(30);
  keys_.setScreenRows(24);
  keys_.queueResize(30, 24);
  keys_.setScript(std::string("2222") + kResize + "\r");
  std::vector<std::string_view> views(labels.begin(), labels.end());
  EXPECT_EQ(chooseFromMenu("Pick", views), 0u);
  std::setlocale(LC_CTYPE, "C");

  std::string list = "Pick\r\n";
  for (const std::string& cut : cuts) list += cut + "\r\n";
  std::string expected = list + up(4) + highlighted(cuts[0]);
  for (std::size_t row = 0; row < 3; ++row) {
    expected += normal(cuts[row]) + down(1) + highlighted(cuts[row + 1]);
  }
  expected += normal(cuts[3]) + up(4) + down(1) + highlighted(cuts[0]);
  expected += "\x1B[0m\x1B[H\x1B[J" + list + up(4) + highlighted(cuts[0]);
  expected += highlighted(cuts[0]) + down(4);
  EXPECT_EQ(printable(shown()), printable(expected));
}

}  // namespace

// Labels in the setup's set reach a UTF-8 screen converted, and are cut as they are shown.
TEST_F(MenuTest, SetupSetLabelsAreConvertedThenCut) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  ASSERT_TRUE(startCharsetConversion("SHIFT_JIS", "UTF-8"));
  // "日本語のラベル" twice in Shift-JIS: 14 wide characters, 28 columns on the screen.
  const std::string shiftJis = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x89\x83\x78\x83\x8b";
  const std::string utf8 = "日本語のラベル";
  const std::vector<std::string> labels = {shiftJis + shiftJis, "plain"};
  keys_.setScreenColumns(20);
  keys_.setScreenRows(24);
  keys_.setScript("\r");
  std::vector<std::string_view> views(labels.begin(), labels.end());
  EXPECT_EQ(chooseFromMenu("Pick", views), 0u);
  stopCharsetConversion();
  std::setlocale(LC_CTYPE, "C");

  // 19 columns hold 9 wide characters; the tenth would split.
  const std::string cut = (utf8 + utf8).substr(0, 9 * 3);
  std::string expected = "Pick\r\n" + cut + "\r\nplain\r\n" + up(2) + highlighted(cut);
  expected += highlighted(cut) + down(2);
  EXPECT_EQ(printable(shown()), printable(expected));
}
