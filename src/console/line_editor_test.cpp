#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/console.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/screen_model.h"

namespace {

KeyEvent byte(char c) {
  return KeyEvent{KeyEvent::Kind::kByte, static_cast<std::uint8_t>(c)};
}
KeyEvent extended(std::uint8_t scanCode) {
  return KeyEvent{KeyEvent::Kind::kExtended, scanCode};
}

// An editor whose echo lands in an in-memory console.
class LineEditorTest : public FakeRunTest {
 protected:
  // Feeds every byte as a key; all but the last must leave the line open.
  LineEditor::Outcome type(LineEditor& editor, const std::string& bytes) {
    LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
    for (char c : bytes) {
      EXPECT_EQ(outcome, LineEditor::Outcome::kEditing) << "a key after the line ended";
      outcome = editor.feed(byte(c));
    }
    return outcome;
  }

  const std::string& echoed() { return shown(); }
};

TEST_F(LineEditorTest, TypedBytesAreEchoed) {
  LineEditor editor("");
  type(editor, "ann@example.org \x82\xa0");
  EXPECT_EQ(editor.text(), "ann@example.org \x82\xa0");
  EXPECT_EQ(echoed(), "ann@example.org \x82\xa0");
}

TEST_F(LineEditorTest, EnterWritesOnlyACarriageReturn) {
  struct Case {
    char enter;
    LineEditor::Outcome outcome;
  } cases[] = {{'\r', LineEditor::Outcome::kEnteredByCr},
               {'\n', LineEditor::Outcome::kEnteredByLf}};
  for (const Case& c : cases) {
    files_.standardOutput().clear();
    LineEditor editor("");
    EXPECT_EQ(type(editor, std::string("abc") + c.enter), c.outcome);
    EXPECT_EQ(editor.text(), "abc");
    EXPECT_EQ(echoed(), "abc\r");
  }
}

TEST_F(LineEditorTest, TheEndOfInputEndsTheLineLikeEnter) {
  LineEditor editor("");
  type(editor, "abc");
  editor.finish();
  EXPECT_EQ(editor.text(), "abc");
  EXPECT_EQ(echoed(), "abc\r");
}

TEST_F(LineEditorTest, CtrlCIsABreak) {
  LineEditor editor("");
  EXPECT_EQ(type(editor, "ab\x03"), LineEditor::Outcome::kBreak);
  EXPECT_EQ(echoed(), "ab");
}

TEST_F(LineEditorTest, SeventyNineBytesAndThenABell) {
  LineEditor editor("");
  type(editor, std::string(79, 'x') + "yz");
  EXPECT_EQ(editor.text(), std::string(79, 'x'));
  EXPECT_EQ(echoed(), std::string(79, 'x') + "\x07\x07");
  // Room made by Backspace takes a byte again.
  files_.standardOutput().clear();
  EXPECT_EQ(type(editor, "\x08q\r"), LineEditor::Outcome::kEnteredByCr);
  EXPECT_EQ(editor.text(), std::string(78, 'x') + "q");
  EXPECT_EQ(echoed(), "\b \bq\r");
}

// A wide (East Asian) character takes two columns, so its erase goes back two. Bytes that begin
// a UTF-8 sequence wait for the rest; when something else comes they stand as bytes of their
// own, echoed then.
TEST_F(LineEditorTest, BackspaceRemovesOneWholeCharacter) {
  const std::string narrow = "\b \b";
  const std::string wide = "\b\b  \b\b";
  struct Case {
    const char* name;
    std::string typed;
    std::string left;
    std::string echo;
  } cases[] = {
      {"ASCII", "ab", "a", narrow},
      {"two-byte UTF-8", "a\xC3\xA9", "a", narrow},
      {"three-byte UTF-8, wide", "a\xE3\x81\x82", "a", wide},
      {"three-byte UTF-8, narrow", "a\xE2\x82\xAC", "a", narrow},
      {"four-byte UTF-8, wide", "a\xF0\x9F\x98\x80", "a", wide},
      {"a lone continuation byte", "a\x80", "a", narrow},
      {"a cut sequence", "a\xE3\x81", "a\xE3", "\xE3\x81" + narrow},
      {"a lead byte alone", "a\xC3", "a", "\xC3" + narrow},
      {"too many continuation bytes", "a\xC3\xA9\xA9", "a\xC3\xA9", narrow},
      {"Shift-JIS pair", "a\x82\xa0", "a\x82", narrow},
      {"the only character, wide", "\xE6\x97\xA5", "", wide},
  };
  const char keys[] = {0x08, 0x7F};
  for (char key : keys) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " with " << static_cast<int>(key));
      LineEditor editor("");
      type(editor, c.typed);
      files_.standardOutput().clear();
      type(editor, std::string(1, key));
      EXPECT_EQ(editor.text(), c.left);
      EXPECT_EQ(echoed(), c.echo);
    }
  }
}

// 26 three-byte characters fill 78 bytes: the 27th does not fit whole, so none of it is kept
// or shown; a one-byte character still fits.
TEST_F(LineEditorTest, ACharacterBeyondTheLimitIsRefusedWhole) {
  std::string day = "\xE6\x97\xA5";
  std::string days;
  for (int i = 0; i < 26; ++i) days += day;
  LineEditor editor("");
  type(editor, days);
  files_.standardOutput().clear();
  type(editor,
       "\xE6\x9C\xAC"
       "x");
  EXPECT_EQ(editor.text(), days + "x");
  EXPECT_EQ(echoed(), "\x07x");
}

// A 10-column screen, the prompt 3 columns wide: 7 characters fill the first row. Backspace
// at the start of a wrapped row goes up (CSI A) and to the column (CSI C) before erasing, and so
// does an erase at a full row's end, where terminals disagree on where Backspace lands.
TEST_F(LineEditorTest, EditingFollowsTheLineAcrossItsWrap) {
  const std::string up = "\x1B[A";
  const std::string toColumn9 = "\r\x1B[9C";
  const std::string wideDay = "\xE6\x97\xA5";
  struct Case {
    const char* name;
    std::string typed;
    std::string keys;
    std::string echo;
    std::string left;
  } cases[] = {
      {"Backspace twice from the second row", "abcdefgh", "\x7F\x7FX",
       "\b \b" + up + toColumn9 + " " + toColumn9 + "X", "abcdefX"},
      {"Backspace at a full row's end", "abcdefg", "\x7FX", toColumn9 + " " + toColumn9 + "X",
       "abcdefX"},
      {"a wide character put on the next row, erased, then a narrow one", "abcdef" + wideDay,
       "\x7Fx", "\b\b  \b\b" + up + toColumn9 + "x", "abcdefx"},
      {"Ctrl-U across the wrap", "abcdefgh", "\x15",
       "\b \b" + up + toColumn9 + " " + toColumn9 + "\b \b\b \b\b \b\b \b\b \b\b \b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor("", 3, 10);
    type(editor, c.typed);
    files_.standardOutput().clear();
    type(editor, c.keys);
    EXPECT_EQ(echoed(), c.echo);
    EXPECT_EQ(editor.text(), c.left);
  }
}

// The recalled answer is written as typed: the terminal wraps it; erasing it afterwards goes
// back over the wrap.
TEST_F(LineEditorTest, ARecalledAnswerIsErasedAcrossItsWrap) {
  LineEditor editor("abcdefgh", 3, 10);
  type(editor, "z");
  files_.standardOutput().clear();
  editor.feed(extended(scan::kUp));
  EXPECT_EQ(echoed(), "\b \babcdefgh");
  files_.standardOutput().clear();
  type(editor, "\x15");
  EXPECT_EQ(echoed(), "\b \b\x1B[A\r\x1B[9C \r\x1B[9C\b \b\b \b\b \b\b \b\b \b\b \b");
}

// The typed characters in the setup's set: Shift-JIS stored, UTF-8 shown.
class ConvertingLineEditorTest : public LineEditorTest {
 protected:
  void SetUp() override {
    LineEditorTest::SetUp();
    ASSERT_TRUE(startCharsetConversion("SHIFT_JIS", "UTF-8"));
  }
  void TearDown() override { stopCharsetConversion(); }

  const std::string day = "\xE6\x97\xA5";
  const std::string book = "\xE6\x9C\xAC";
};

TEST_F(ConvertingLineEditorTest, TypedCharactersAreStoredInTheSetupSet) {
  LineEditor editor("");
  type(editor, "a" + day + book);
  EXPECT_EQ(editor.text(), "a\x93\xFA\x96\x7B");
  EXPECT_EQ(echoed(), "a" + day + book);
}

TEST_F(ConvertingLineEditorTest, TheLimitCountsStoredBytesAndKeepsCharactersWhole) {
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += day;
  LineEditor editor("");
  type(editor, forty + "x");
  EXPECT_EQ(editor.text().size(), 79u);
  EXPECT_EQ(echoed(), forty.substr(0, 39 * 3) + "\x07" + "x");
}

TEST_F(ConvertingLineEditorTest, BackspaceTakesAWholeCharacterAndItsColumns) {
  struct Case {
    const char* name;
    std::string typed;
    std::string echo;
  } cases[] = {
      {"a wide character, two bytes stored", day, "\b\b  \b\b"},
      {"a half-width katakana, one byte stored", "\xEF\xBD\xB1", "\b \b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor("");
    type(editor, "a" + c.typed);
    files_.standardOutput().clear();
    type(editor, "\x7F");
    EXPECT_EQ(editor.text(), "a");
    EXPECT_EQ(echoed(), c.echo);
  }
}

TEST_F(ConvertingLineEditorTest, ACharacterTheSetupSetLacksIsRefused) {
  LineEditor editor("");
  type(editor,
       "a\xF0\x9F\x98\x80"
       "b\xE6\x97"
       "c");
  EXPECT_EQ(editor.text(), "abc");
  EXPECT_EQ(echoed(),
            "a\x07"
            "b\x07"
            "c");
}

TEST_F(ConvertingLineEditorTest, TheRecalledAnswerIsShownInTheTerminalsSet) {
  LineEditor editor("\x93\xFA\x96\x7B");
  editor.feed(extended(scan::kUp));
  EXPECT_EQ(editor.text(), "\x93\xFA\x96\x7B");
  EXPECT_EQ(echoed(), day + book);
}

TEST_F(LineEditorTest, BackspaceOnAnEmptyLineWritesNothing) {
  LineEditor editor("");
  type(editor, "\x08\x7F");
  EXPECT_EQ(editor.text(), "");
  EXPECT_EQ(echoed(), "");
}

TEST_F(LineEditorTest, CtrlUClearsTheLine) {
  LineEditor editor("");
  type(editor, "ab\xC3\xA9");
  files_.standardOutput().clear();
  type(editor, "\025d");
  EXPECT_EQ(editor.text(), "d");
  EXPECT_EQ(echoed(), "\b \b\b \b\b \bd");
}

TEST_F(LineEditorTest, UpBringsBackThePreviousAnswer) {
  LineEditor editor("last answer");
  type(editor, "xy");
  files_.standardOutput().clear();
  editor.feed(extended(scan::kUp));
  EXPECT_EQ(editor.text(), "last answer");
  EXPECT_EQ(echoed(), "\b \b\b \blast answer");
  type(editor, "!");
  EXPECT_EQ(editor.text(), "last answer!");
}

// An answer handed in from elsewhere may hold control bytes; the line never does, but for Tab.
TEST_F(LineEditorTest, UpRecallsThePreviousAnswerWithoutItsControlBytes) {
  LineEditor editor(
      std::string_view("a\tb\x1B"
                       "c\x01",
                       6));
  editor.feed(extended(scan::kUp));
  EXPECT_EQ(editor.text(), "a\tbc");
  EXPECT_EQ(echoed(), "a       bc");
}

TEST_F(LineEditorTest, UpWithNoPreviousAnswerKeepsTheLine) {
  LineEditor editor("");
  type(editor, "typed");
  files_.standardOutput().clear();
  editor.feed(extended(scan::kUp));
  EXPECT_EQ(editor.text(), "typed");
  EXPECT_EQ(echoed(), "");
}

// Echoing ESC c would reset the terminal; other control bytes would hide in the message. Each
// one refused rings the bell.
TEST_F(LineEditorTest, ControlBytesOtherThanEditingKeysAreRefusedWithABell) {
  LineEditor editor("");
  type(editor, std::string("a\x1B"
                           "cb\x01\x1A\x00",
                           7) +
                   "d");
  EXPECT_EQ(editor.text(), "acbd");
  EXPECT_EQ(echoed(),
            "a\x07"
            "cb\x07\x07\x07"
            "d");
}

TEST_F(LineEditorTest, OtherExtendedKeysChangeNothing) {
  LineEditor editor("previous");
  type(editor, "ab");
  files_.standardOutput().clear();
  const std::uint8_t scanCodes[] = {scan::kDown,   scan::kLeft,   scan::kRight,    scan::kHome,
                                    scan::kEnd,    scan::kPageUp, scan::kPageDown, scan::kInsert,
                                    scan::kDelete, scan::kF1};
  for (std::uint8_t code : scanCodes) {
    EXPECT_EQ(editor.feed(extended(code)), LineEditor::Outcome::kEditing) << int{code};
  }
  EXPECT_EQ(editor.text(), "ab");
  EXPECT_EQ(echoed(), "");
}

}  // namespace

namespace {

// The editor on a modelled terminal: the question on a row below an earlier line, then the
// keys, the screen fed after each one. What the question's rows show must be what the line
// holds, a Tab as blanks to the next multiple of 8 columns.
class LineEditorOnScreenTest : public LineEditorTest {
 protected:
  static constexpr std::string_view kQuestion = "To     :";

  void SetUp() override {
    LineEditorTest::SetUp();
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

  void open(int columns, const std::string& previous = "") {
    columns_ = columns;
    screen_ = std::make_unique<ScreenModel>(12, columns);
    previous_ = previous;
    fed_ = 0;
    reflow_ = LineEditor::Reflow::kUnknown;
    // Room above, so that the lines a narrower window pushes up stay on the screen.
    console().write("\r\n\r\n\r\n\r\n");
    console().writeLine("earlier line");
    console().write(kQuestion);
    editor_ = std::make_unique<LineEditor>(previous_, kQuestion.size(),
                                           static_cast<std::size_t>(columns), kQuestion);
    look();
    questionRow_ = screen_->cursorRow();
  }
  // Each byte a key; 0x1E stands for Up.
  void keys(const std::string& bytes) {
    for (char c : bytes) {
      editor_->feed(c == '\x1E' ? extended(scan::kUp) : byte(c));
      look();
    }
  }
  // How the modelled terminal takes a change of width: tmux re-wraps its lines, GNU screen
  // too but puts a cursor at the right margin on the next row, xterm cuts them.
  enum class Terminal { kRewraps, kRewrapsParking, kTruncates };

  // The terminal takes the new width, then the editor hears of it, with the cursor's column
  // the terminal reports then (none when `reports` is false).
  void resize(int columns, Terminal kind = Terminal::kRewraps, bool reports = true) {
    if (kind == Terminal::kTruncates) {
      screen_->resize(screen_->rows(), columns);
    } else {
      screen_->resizeRewrapping(columns, kind == Terminal::kRewrapsParking);
    }
    columns_ = columns;
    std::size_t reported = static_cast<std::size_t>(screen_->cursorColumn() + 1);
    editor_->resize(static_cast<std::size_t>(columns), reports ? reported : 0, reflow_);
    look();
    questionRow_ = screen_->cursorRow();
    while (questionRow_ > 0 && screen_->line(questionRow_).rfind(kQuestion, 0) != 0) {
      --questionRow_;
    }
  }

  // The question and the answer as on the screen (ASCII: one byte a cell), and the cursor
  // right after the answer; nothing below, the earlier line still above.
  void expectInStep(const std::string& shownAnswer) {
    SCOPED_TRACE(screen_->dump());
    auto width = static_cast<std::size_t>(columns_);
    std::string text;
    for (int row = questionRow_; row <= screen_->cursorRow(); ++row) {
      std::string line = screen_->line(row);
      line.resize(width, ' ');
      text += line;
    }
    std::size_t cursor = static_cast<std::size_t>(screen_->cursorRow() - questionRow_) * width +
                         static_cast<std::size_t>(screen_->cursorColumn()) +
                         (screen_->wrapPending() ? 1 : 0);
    std::string expected = std::string(kQuestion) + shownAnswer;
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.find_first_not_of(' ', expected.size()), std::string::npos) << text;
    EXPECT_EQ(cursor, expected.size());
    for (int row = screen_->cursorRow() + 1; row < screen_->rows(); ++row) {
      EXPECT_EQ(screen_->line(row), "") << "row " << row;
    }
    ASSERT_GT(questionRow_, 0);
    EXPECT_EQ(screen_->line(questionRow_ - 1), "earlier line");
  }

  std::unique_ptr<ScreenModel> screen_;
  std::unique_ptr<LineEditor> editor_;
  LineEditor::Reflow reflow_ = LineEditor::Reflow::kUnknown;
  std::string previous_;
  int questionRow_ = 0;
  int columns_ = 0;

  // Feeds the screen what the console wrote since.
  void look() {
    const std::string& out = shown();
    screen_->feed(std::string_view(out).substr(fed_));
    fed_ = out.size();
  }

 private:
  std::size_t fed_ = 0;
};

// The question takes 8 columns, so a Tab right after it takes 8 more; one after "ab" takes 6.
// On a 20-column screen a Tab at column 16 takes the 4 to the edge, and one at the edge goes
// on to the next row.
TEST_F(LineEditorOnScreenTest, ATabIsBlanksToTheNextStopAndIsErasedWhole) {
  struct Case {
    const char* name;
    int columns;
    std::string keys;
    std::string stored;
    std::string shown;
  } cases[] = {
      {"typed", 80, "ab\tc", "ab\tc", "ab      c"},
      {"then Backspace twice", 80, "ab\tc\x7F\x7F", "ab", "ab"},
      {"two Tabs, one erased", 80, "\t\tx\x08\x08y", "\ty", "        y"},
      {"Ctrl-U over Tabs", 80,
       "a\tb\tc\x15"
       "d",
       "d", "d"},
      {"a Tab up to the edge", 20, "abcdefgh\tx", "abcdefgh\tx", "abcdefgh    x"},
      {"and back over the wrap", 20, "abcdefgh\tx\x7F\x7Fy", "abcdefghy", "abcdefghy"},
      {"a Tab at the edge goes down", 20, "abcdefghijkl\tz", "abcdefghijkl\tz",
       "abcdefghijkl        z"},
      {"erased from the next row", 20, "abcdefghijkl\tz\x7F\x7Fq", "abcdefghijklq",
       "abcdefghijklq"},
      {"Ctrl-U across the wrap", 20, "abcdefghijkl\tzzz\x15ok", "ok", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    open(c.columns);
    keys(c.keys);
    EXPECT_EQ(editor_->text(), c.stored);
    expectInStep(c.shown);
  }
}

TEST_F(LineEditorOnScreenTest, ARecalledAnswerKeepsItsTabs) {
  open(20, "ab\tcdefghij\tk");
  keys("x\x1E");
  EXPECT_EQ(editor_->text(), "ab\tcdefghij\tk");
  // The second Tab stops at column 8 of the second row.
  expectInStep("ab      cdefghij    k");
  keys("\x7F\x7F!");
  EXPECT_EQ(editor_->text(), "ab\tcdefghij!");
  expectInStep("ab      cdefghij!");
}

// A combining mark sits in the cell of the letter before it: Backspace takes both, from the
// screen and from the answer. Alone at the start it gets a blank to sit on.
TEST_F(LineEditorOnScreenTest, BackspaceAfterACombiningMarkTakesItsWholeCell) {
  const std::string acute = "\xCC\x81";
  struct Case {
    const char* name;
    std::string keys;
    std::string stored;
    std::string line;
  } cases[] = {
      {"typed", "cafe" + acute + "X", "cafe" + acute + "X", "To     :cafe" + acute + "X"},
      {"two Backspaces, Y", "cafe" + acute + "X\x7F\x7FY", "cafY", "To     :cafY"},
      {"two marks go with their letter", "ae" + acute + acute + "\x7F", "a", "To     :a"},
      {"a mark first", acute + "a\x7F", acute, "To     : " + acute},
      {"a mark first, erased", acute + "\x7F", "", "To     :"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    open(80);
    keys(c.keys);
    EXPECT_EQ(editor_->text(), c.stored);
    EXPECT_EQ(screen_->line(questionRow_), c.line);
  }
}

TEST_F(LineEditorOnScreenTest, ACombiningMarkCountsItsBytesAgainstTheLimit) {
  open(100);
  keys(std::string(77, 'e') + "\xCC\x81\xCC\x81");
  EXPECT_EQ(editor_->text(), std::string(77, 'e') + "\xCC\x81");
  EXPECT_EQ(editor_->feed(byte('\x7F')), LineEditor::Outcome::kEditing);
  EXPECT_EQ(editor_->text(), std::string(76, 'e'));
}

// 62 characters at 40 columns wrap once; the window then narrows to 30 (or widens to 60): the
// question and the answer are drawn anew from the question's row, and Backspace, Ctrl-U and
// typing work from the new width.
TEST_F(LineEditorOnScreenTest, AResizeDrawsTheQuestionAndTheAnswerAnew) {
  std::string letters;
  for (int i = 0; i < 62; ++i) letters += static_cast<char>('a' + i % 26);
  struct Case {
    const char* name;
    std::vector<int> widths;
    std::string after;
    std::string stored;
  } cases[] = {
      {"narrower, 35 Backspaces, XYZ",
       {30},
       std::string(35, '\x7F') + "XYZ",
       letters.substr(0, 27) + "XYZ"},
      {"wider, 20 Backspaces, more",
       {60},
       std::string(20, '\x7F') + "more",
       letters.substr(0, 42) + "more"},
      {"narrower then wider, Ctrl-U, typing", {25, 70}, "\x15typed again", "typed again"},
      {"much narrower and back", {16, 40}, "\x7F!", letters.substr(0, 61) + "!"},
      // 8 + 62 columns: the answer ends at the right margin of 35.
      {"narrower, the answer ending at the margin", {35}, "!", letters + "!"},
      {"narrower to the margin, then wider", {35, 50}, "\x7F!", letters.substr(0, 61) + "!"},
      {"a Tab laid out anew",
       {30},
       "\x15"
       "ab\tcd\x7F",
       "ab\tc"},
  };
  using T = Terminal;
  for (T kind : {T::kRewraps, T::kRewrapsParking, T::kTruncates}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(static_cast<int>(kind));
      files_.standardOutput().clear();
      open(40);
      keys(letters);
      for (int width : c.widths) {
        resize(width, kind);
        expectInStep(letters);
      }
      keys(c.after);
      EXPECT_EQ(editor_->text(), c.stored);
      std::string shownAnswer = c.stored;
      if (std::size_t tab = shownAnswer.find('\t'); tab != std::string::npos) {
        shownAnswer.replace(tab, 1, 16 - (8 + tab), ' ');
      }
      expectInStep(shownAnswer);
    }
  }
}

// A change of size while nothing is typed, and one halfway into a character.
TEST_F(LineEditorOnScreenTest, AResizeKeepsAnEmptyLineAndAHalfTypedCharacter) {
  open(40);
  resize(20);
  expectInStep("");
  keys("ab\xC3");
  resize(30);
  keys(
      "\xA9"
      "c");
  EXPECT_EQ(editor_->text(),
            "ab\xC3\xA9"
            "c");
  EXPECT_EQ(screen_->line(questionRow_),
            "To     :ab\xC3\xA9"
            "c");
}

}  // namespace

namespace {

// An answer erased back from a wrapped row: at Enter the rows it no longer takes are cleared,
// so that a terminal re-wrapping its lines does not join the next line onto the answer.
TEST_F(LineEditorOnScreenTest, EnterClearsTheRowsAnAnswerNoLongerTakes) {
  open(40);
  keys(std::string(40, 'x') + "\x15" + "ok\r");
  console().writeLineEnd();
  console().write("Subject:");
  look();
  screen_->resizeRewrapping(20);
  SCOPED_TRACE(screen_->dump());
  EXPECT_EQ(screen_->line(screen_->cursorRow() - 1), "To     :ok");
  EXPECT_EQ(screen_->line(screen_->cursorRow()), "Subject:");
}

}  // namespace
