#include "console/console_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/bytes.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

constexpr char kPause = FakeTerminal::kPause;

// The scripted keyboard, watched: whether each byte was read in key mode, and how long the
// reader was prepared to wait for it.
class WatchedTerminal final : public Terminal {
 public:
  void setScript(std::string script) { keys_.setScript(std::move(script)); }
  int readByte(int timeoutMilliseconds, FileStatus& failure) override {
    if (!keys_.inKeyMode()) ++readsOutsideKeyMode;
    waits.push_back(timeoutMilliseconds);
    return keys_.readByte(timeoutMilliseconds, failure);
  }
  void beginKeyInput() override { keys_.beginKeyInput(); }
  void endKeyInput() override { keys_.endKeyInput(); }
  void restoreMode() override { keys_.restoreMode(); }
  void stopHere() override { keys_.stopHere(); }
  bool inputIsTerminal() override { return keys_.inputIsTerminal(); }
  void setInputIsTerminal(bool terminal) { keys_.setInputIsTerminal(terminal); }
  void hangUpAtEnd() { keys_.hangUpAtEnd(); }
  void failAtEnd(FileStatus failure) { keys_.failAtEnd(failure); }
  bool outputIsTerminal() override { return false; }
  int screenColumns() override { return 0; }
  int screenRows() override { return 0; }
  void forgetResize() override {}
  bool inKeyMode() const { return keys_.inKeyMode(); }
  int keyModeEntries() const { return keys_.keyModeEntries(); }

  int readsOutsideKeyMode = 0;
  std::vector<int> waits;

 private:
  FakeTerminal keys_;
};

class ConsoleInputTest : public FakeRunTestWith<WatchedTerminal> {
 protected:
  std::string line() {
    BoundedString<255> text;
    text.assign("left over");
    readLine(text);
    return std::string(text.view());
  }
  // A case of its own terminal starts as a run does: no input held, the console new, nothing
  // written yet.
  void startAfresh() {
    resetConsoleInput();
    console() = Console();
    files_.standardOutput().clear();
  }
};

TEST_F(ConsoleInputTest, ALineIsEchoedAndEndsWithOnlyACarriageReturn) {
  const char* scripts[] = {"hello there\r", "hello there\n", "hello there\r\n"};
  for (const char* script : scripts) {
    SCOPED_TRACE(printable(script));
    resetConsoleInput();
    files_.standardOutput().clear();
    keys_.setScript(script);
    EXPECT_EQ(line(), "hello there");
    EXPECT_EQ(shown(), "hello there\r");
  }
}

// While the run waits for a key, anyone may add a file: a lookup after the key lists the
// directory anew and finds the template made meanwhile in a spelling of its own.
TEST_F(ConsoleInputTest, AWaitForAKeyLetsTheNextLookupListAfresh) {
  files_.addFile("other", "");
  PathText before("memo.env");
  EXPECT_FALSE(fileSystem().findIgnoringCase(before));
  files_.addFile("MEMO.ENV", "");
  int listed = files_.listingsMade();
  PathText stale("memo.env");
  EXPECT_FALSE(fileSystem().findIgnoringCase(stale));
  EXPECT_EQ(files_.listingsMade(), listed);
  keys_.setScript("x");
  EXPECT_EQ(readKey(), 'x');
  PathText fresh("memo.env");
  EXPECT_TRUE(fileSystem().findIgnoringCase(fresh));
  EXPECT_EQ(fresh.view(), "MEMO.ENV");
}

TEST_F(ConsoleInputTest, EnterAtOnceGivesAnEmptyLine) {
  keys_.setScript("\r");
  EXPECT_EQ(line(), "");
  EXPECT_EQ(shown(), "\r");
}

TEST_F(ConsoleInputTest, ALineHoldsAtMostSeventyNineBytes) {
  keys_.setScript(std::string(100, 'x') + "\r");
  EXPECT_EQ(line(), std::string(79, 'x'));
  EXPECT_EQ(shown(), std::string(79, 'x') + std::string(21, '\x07') + "\r");
}

TEST_F(ConsoleInputTest, EscapeSequencesNeverReachTheLine) {
  keys_.setScript("a\x1B[2~b\x1B[24~c\x1B[D\x1BOB\r");
  EXPECT_EQ(line(), "abc");
  EXPECT_EQ(shown(), "abc\r");
}

// A refused byte rings the bell. From a pipe an ESC is refused alone; from a keyboard ESC and a
// character are Alt with a key, refused as one.
TEST_F(ConsoleInputTest, RefusedBytesRingTheBell) {
  struct Case {
    const char* name;
    bool fromKeyboard;
    std::string script;
    std::string text;
    std::string echo;
  } cases[] = {
      {"ESC from a pipe", false,
       "ab\x1B"
       "cd\r",
       "abcd",
       "ab\x07"
       "cd\r"},
      {"Alt-c from a keyboard", true,
       "ab\x1B"
       "cd\r",
       "abd",
       "ab\x07"
       "d\r"},
      {"a lone ESC from a keyboard", true, std::string("a\x1B") + kPause + "d\r", "ad",
       "a\x07"
       "d\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetConsoleInput();
    files_.standardOutput().clear();
    keys_.setInputIsTerminal(c.fromKeyboard);
    keys_.setScript(c.script);
    EXPECT_EQ(line(), c.text);
    EXPECT_EQ(shown(), c.echo);
  }
}

TEST_F(ConsoleInputTest, UpRecallsThePreviousAnswer) {
  keys_.setScript("first\r\r\x1B[A\r");
  EXPECT_EQ(line(), "first");
  EXPECT_EQ(line(), "");  // an empty answer is not remembered
  files_.standardOutput().clear();
  EXPECT_EQ(line(), "first");
  EXPECT_EQ(shown(), "first\r");

  resetConsoleInput();
  keys_.setScript("\x1B[A\r");
  EXPECT_EQ(line(), "");
}

struct ReadsCase {
  const char* name;
  std::string script;
  std::string reads;  // L for readLine, K for readKey, in order
  std::vector<std::string> results;
};

// A CR LF is one Enter, whichever read comes next; an LF after an LF is a key of its own.
TEST_F(ConsoleInputTest, CrLfCountsAsOneEnterAcrossReads) {
  const ReadsCase cases[] = {
      {"line then line", "one\r\ntwo\r\n", "LL", {"one", "two"}},
      {"line then key", "x\r\n2", "LK", {"x", "2"}},
      {"key then key", "\r\n2", "KK", {"\r", "2"}},
      {"key then line", "\r\nz\r", "KL", {"\r", "z"}},
      {"CR alone then key", "x\r2", "LK", {"x", "2"}},
      {"LF then LF", "x\n\n", "LK", {"x", "\n"}},
      {"CR CR", "x\r\r", "LK", {"x", "\r"}},
      {"a pause between CR and LF", std::string("x\r") + kPause + "\n2", "LK", {"x", "2"}},
  };
  for (const ReadsCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetConsoleInput();
    keys_.setScript(c.script);
    std::vector<std::string> results;
    for (char read : c.reads) {
      if (read == 'L') {
        results.push_back(line());
      } else {
        results.emplace_back(1, static_cast<char>(readKey()));
      }
    }
    EXPECT_EQ(results, c.results);
  }
}

TEST_F(ConsoleInputTest, ExtendedKeysComeAsZeroThenTheScanCode) {
  struct Case {
    std::string script;
    std::uint8_t scanCode;
  } cases[] = {
      {"\x1B[B", 0x50},  {"\x1BOB", 0x50},  {"\x1B[A", 0x48},   {"\x1BOA", 0x48},
      {"\x1B[2~", 0x52}, {"\x1B[3~", 0x53}, {"\x1B[21~", 0x44}, {std::string("\x00\x50", 2), 0x50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.script));
    resetConsoleInput();
    keys_.setScript(c.script + "z");
    EXPECT_EQ(readKey(), 0);
    EXPECT_EQ(readKey(), c.scanCode);
    EXPECT_EQ(readKey(), 'z');
  }
}

TEST_F(ConsoleInputTest, KeysAreNotEchoedAndCtrlCIsOrdinary) {
  keys_.setScript(std::string("a\x03\r\x1B") + kPause + "q");
  EXPECT_EQ(readKey(), 'a');
  EXPECT_EQ(readKey(), 0x03);
  EXPECT_EQ(readKey(), '\r');
  EXPECT_EQ(readKey(), 0x1B);
  EXPECT_EQ(readKey(), 'q');
  EXPECT_EQ(shown(), "");
}

TEST_F(ConsoleInputTest, ALineDropsAScanCodeLeftFromAKey) {
  keys_.setScript("\x1B[Bxy\r");
  EXPECT_EQ(readKey(), 0);
  EXPECT_EQ(line(), "xy");
}

TEST_F(ConsoleInputTest, TheEndOfInputEndsATypedLine) {
  keys_.setScript("abc");
  EXPECT_EQ(line(), "abc");
  EXPECT_EQ(shown(), "abc\r");
}

// Raw mode for the read and only for it; the wait is short only inside an escape sequence.
TEST_F(ConsoleInputTest, KeyModeLastsForOneRead) {
  keys_.setScript("\x1B[Aab\r");
  EXPECT_EQ(readKey(), 0);
  EXPECT_FALSE(keys_.inKeyMode());
  EXPECT_EQ(readKey(), 0x48);  // waiting already, no second read
  EXPECT_EQ(keys_.keyModeEntries(), 1);
  EXPECT_EQ(keys_.waits, (std::vector<int>{Terminal::kWaitForever, 50, 50}));

  EXPECT_EQ(line(), "ab");
  EXPECT_FALSE(keys_.inKeyMode());
  EXPECT_EQ(keys_.keyModeEntries(), 2);
  EXPECT_EQ(keys_.readsOutsideKeyMode, 0);
}

TEST_F(ConsoleInputTest, CursorMovesWriteOneSequencePerLine) {
  cursorUp(1);
  EXPECT_EQ(shown(), "\x1B[A");
  files_.standardOutput().clear();
  cursorDown(3);
  EXPECT_EQ(shown(), "\x1B[B\x1B[B\x1B[B");
  EXPECT_EQ(shown().size(), 9u);
}

// Ctrl-Z on a terminal stops the run: the answer so far is left on its line, all of it shown
// before the stop; once continued, key mode is back and the question and the answer are drawn
// again where the shell left the cursor. A continue after a stop made from outside (SIGSTOP)
// draws again too. From a pipe, Ctrl-Z is a control byte like any other.
TEST_F(ConsoleInputTest, AStopLeavesTheAnswerAndTheContinueDrawsItAgain) {
  struct Case {
    const char* name;
    bool terminal;
    std::string script;
    std::string atStop;  // what was shown when the run stopped; "" for no stop
    std::string shown;
    std::string answer;
  } cases[] = {
      {"Ctrl-Z", true, "par\x1At\r", "To     :par\r\n", "To     :par\r\n\r\x1B[JTo     :part\r",
       "part"},
      {"continued after SIGSTOP", true, std::string("ab") + FakeTerminal::kContinue + "c\r", "",
       "To     :ab\r\x1B[JTo     :abc\r", "abc"},
      {"Ctrl-Z from a pipe", false, "a\x1A\r", "", "To     :a\x07\r", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    FakeTerminal keys(c.script);
    keys.setInputIsTerminal(c.terminal);
    keys.queueContinue();
    useTerminal(keys);
    std::string atStop;
    keys.watchStops([&] {
      atStop = files_.standardOutput();
      EXPECT_FALSE(keys.inKeyMode());
    });
    BoundedString<255> text;
    readLine(text, "To     :");
    EXPECT_EQ(atStop, c.atStop);
    EXPECT_EQ(keys.stops(), c.atStop.empty() ? 0 : 1);
    EXPECT_EQ(keys.keyModeEntries(), c.atStop.empty() ? 1 : 2);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(text.view(), c.answer);
  }
  useTerminal(keys_);
}

// At a change of width the terminal is asked where its cursor is (ESC [ 6 n). A key typed
// before the reply is the answer's; a terminal that leaves the question unanswered is not
// asked again in the run.
TEST_F(ConsoleInputTest, AResizeAsksTheTerminalWhereItsCursorIs) {
  constexpr char kResize = FakeTerminal::kResize;
  const std::string redraw = "\r\x1B[JTo     :";
  struct Case {
    const char* name;
    std::string script;
    int resizes;
    std::string shown;
    std::string answer;
  } cases[] = {
      {"answered", std::string("ab") + kResize + "\x1B[7;11R" + "c\r", 1,
       "To     :ab\x1B[6n" + redraw + "abc\r", "abc"},
      {"a key before the answer", std::string("ab") + kResize + "x\x1B[7;11R" + "\r", 1,
       "To     :ab\x1B[6n" + redraw + "abx\r", "abx"},
      {"no answer, then not asked again", std::string("ab") + kResize + kPause + kResize + "c\r", 2,
       "To     :ab\x1B[6n" + redraw + "ab" + redraw + "abc\r", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    FakeTerminal keys;
    keys.setInputIsTerminal(true);
    keys.setScreenColumns(40);
    for (int n = 0; n < c.resizes; ++n) keys.queueResize(30, 24);
    keys.setScript(c.script);
    useTerminal(keys);
    BoundedString<255> text;
    readLine(text, "To     :");
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(text.view(), c.answer);
  }
  useTerminal(keys_);
}

// While the cursor report is awaited after a resize, a stop (Ctrl-Z, SIGTSTP) is carried out
// at once, and the answer drawn again where the shell left the cursor once continued, as is
// one after a continue from outside; the reply may still come after it. A reply that comes in
// two parts is still a reply, and one never ended leaves nothing in the answer.
TEST_F(ConsoleInputTest, TheCursorReportWaitTakesStopsAndSlowReplies) {
  constexpr char kResize = FakeTerminal::kResize;
  constexpr char kContinue = FakeTerminal::kContinue;
  const std::string asked = "To     :abc\x1B[6n";
  const std::string drawnHere = "\r\x1B[JTo     :abc";
  struct Case {
    const char* name;
    std::string script;
    int stops;
    std::string shown;
    std::string answer;
    // How long a pause lasts: longer than the report's first wait, and shorter than the wait
    // for a reply's rest, or not.
    int pause = 200;
  } cases[] = {
      {"Ctrl-Z, then the reply", std::string("abc") + kResize + "\x1A\x1B[7;6Rd\r", 1,
       asked + "\r\n" + drawnHere + "d\r", "abcd"},
      {"Ctrl-Z, no reply", std::string("abc") + kResize + "\x1A" + kPause + "d\r", 1,
       asked + "\r\n" + drawnHere + "d\r", "abcd"},
      {"continued from outside", std::string("abc") + kResize + kContinue + "\x1B[7;6Rd\r", 0,
       asked + drawnHere + "d\r", "abcd"},
      {"the reply in two parts",
       std::string("abc") + kResize + "\x1B[7" + kPause + kPause + ";6Rd\r", 0,
       asked + "\x1B[A\r\x1B[JTo     :abcd\r", "abcd"},
      {"a reply never ended", std::string("abc") + kResize + "\x1B[7;1" + kPause + "d\r", 0,
       asked + "\x1B[A\r\x1B[JTo     :abcd\r", "abcd", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    FakeTerminal keys(c.script);
    keys.setInputIsTerminal(true);
    keys.setScreenColumns(40);
    keys.queueResize(6, 24);
    keys.queueContinue();
    keys.setPauseMilliseconds(c.pause);
    useTerminal(keys);
    BoundedString<255> text;
    readLine(text, "To     :");
    EXPECT_EQ(keys.stops(), c.stops);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(text.view(), c.answer);
  }
  useTerminal(keys_);
}

using ConsoleInputDeathTest = ConsoleInputTest;

// A terminal that hangs up ends the run as Ctrl-C does, whatever was typed; a pipe's end still
// ends a typed line as Enter would (TheEndOfInputEndsATypedLine).
TEST_F(ConsoleInputDeathTest, AHangUpIsABreakWhateverWasTyped) {
  for (const char* typed : {"", "partial"}) {
    SCOPED_TRACE(typed);
    keys_.setInputIsTerminal(true);
    keys_.setScript(typed);
    keys_.hangUpAtEnd();
    Ending ending = runToEnd(
        files_, {}, [&] { return std::string(keys_.inKeyMode() ? "still in key mode" : ""); },
        [&] { line(); });
    EXPECT_EQ(ending.exitCode, 255);
    EXPECT_EQ(ending.console, std::string(typed) + (*typed != 0 ? "\r\n" : ""));
    EXPECT_EQ(ending.note, "");
  }
}

// A read that fails ends the run at console input with the read's own error, and standard
// error gives the system's reason, whether a line or a key was awaited.
TEST_F(ConsoleInputDeathTest, AFailedReadEndsTheRunWithItsReason) {
  struct Case {
    const char* name;
    bool key;
    FileStatus failure;
    int exitCode;
    const char* console;
    const char* stderrLine;
  } cases[] = {
      {"line", false, FileStatus{dos::kReadFault, EIO}, 161,
       "ab\r\nRuntime error 161 at 0410:0002.\r\n", "zorek: standard input: Input/output error\n"},
      {"key", true, FileStatus{dos::kInvalidHandle, EBADF}, 6,
       "Runtime error 006 at 0410:0002.\r\n", "zorek: standard input: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    keys_.setScript(c.key ? "" : "ab");
    keys_.failAtEnd(c.failure);
    Ending ending = runToEnd(
        files_, {}, [&] { return files_.standardError(); },
        [&] {
          if (c.key) {
            readKey();
          } else {
            line();
          }
        });
    EXPECT_EQ(ending.exitCode, c.exitCode);
    EXPECT_EQ(ending.console, c.console);
    EXPECT_EQ(ending.note, c.stderrLine);
  }
  keys_.failAtEnd(FileStatus{});
}

TEST_F(ConsoleInputDeathTest, CtrlCAtALineIsABreak) {
  keys_.setScript("ab\003cd\r");
  Ending ending = runToEnd(files_, {}, [&] { line(); });
  EXPECT_EQ(ending.exitCode, 255);
  EXPECT_EQ(ending.console, "ab\r\n");
}

struct EndCase {
  const char* name;
  const char* prompt;
  std::string script;
  bool key;
  std::string console;
};

// Nothing more will come while a key or a line is awaited: one line says so, and the run ends
// as a break does, with the terminal out of key mode.
TEST_F(ConsoleInputDeathTest, TheEndOfInputWithNothingTypedEndsTheRun) {
  const EndCase cases[] = {
      {"line", "", "", false, "Console input ended\r\n"},
      {"line after a prompt", "To     :", "", false, "To     :\r\nConsole input ended\r\n"},
      {"line typed and erased", "", "ab\x08\x08", false, "ab\b \b\b \b\r\nConsole input ended\r\n"},
      {"key", "", "", true, "Console input ended\r\n"},
      {"key after a cut sequence", "", "\x1B[", true, "Console input ended\r\n"},
      {"key after a swallowed sequence", "", "\x1B[24~", true, "Console input ended\r\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    keys_.setScript(c.script);
    Ending ending = runToEnd(
        files_, {}, [&] { return std::string(keys_.inKeyMode() ? "still in key mode" : ""); },
        [&] {
          console().write(c.prompt);
          if (c.key) {
            readKey();
          } else {
            line();
          }
        });
    EXPECT_EQ(ending.exitCode, 255);
    EXPECT_EQ(ending.console, c.console);
    EXPECT_EQ(ending.note, "");
  }
}

}  // namespace
