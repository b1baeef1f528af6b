#include "console/console_input.h"

#include "base/break_flag.h"
#include "base/diagnostic.h"
#include "base/file_system.h"
#include "base/run_end.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/screen_codes.h"
#include "console/terminal.h"

namespace {

// A lone ESC is told from the start of a sequence by what follows within this wait.
constexpr int kEscapeWaitMilliseconds = 50;

struct InputState {
  KeyDecoder decoder;
  int pendingScanCode = -1;
  // The last read ended with a CR: an LF right after it is the rest of the same Enter.
  bool dropLineFeed = false;
  BoundedString<LineEditor::kLongestLine> previousAnswer;
  // A key read for a menu or a line: a change of the window's size, or the run going on after
  // a stop, ends the wait, and `redraw` says which.
  bool resizeEndsWait = false;
  enum class Redraw { kNone, kResized, kContinued } redraw = Redraw::kNone;
  // What the terminal's cursor reports showed of its lines at a change of width; false once it
  // left a report unanswered, so that it is not asked again.
  LineEditor::Reflow reflow = LineEditor::Reflow::kUnknown;
  bool reportsCursor = true;
  // The window changed size again, or the run was stopped or continued, while a cursor report
  // was awaited.
  bool resizedMeanwhile = false;
  bool continuedMeanwhile = false;
};

InputState& input() {
  static InputState state;
  return state;
}

// The shell's lines go below what is shown (a menu's list, the answer so far), and everything
// shown reaches the terminal before the process stops.
void stopTheRun() {
  console().releaseCursor();
  if (!console().atLineStart()) console().writeToScreen("\r\n");
  console().flush();
  terminal().stopHere();
}

// The next byte of the keyboard, or Terminal::kTimedOut / kEndOfInput / kResized /
// kContinued. A terminal that hangs up ends the run as Ctrl-C does, whatever was typed: a
// half-typed answer is no answer.
int nextByte(int timeoutMilliseconds) {
  for (;;) {
    // Everything shown so far reaches the terminal in one piece before the wait.
    console().flush();
    FileStatus failure;
    int byte = terminal().readByte(timeoutMilliseconds, failure);
    // While the run waited for a key, anyone may have changed a directory it looked in.
    fileSystem().forgetListings();
    if (byte == Terminal::kFailed) {
      fatalFileError("standard input", failure, Place{module::kConsoleIn, site::kRead});
    }
    if (byte == Terminal::kHungUp) endByBreak();
    if (byte == Terminal::kStopAsked) {
      stopTheRun();
      byte = Terminal::kContinued;
    }
    if (byte == Terminal::kTimedOut) return byte;
    if (byte == Terminal::kResized || byte == Terminal::kContinued) {
      if (input().resizeEndsWait) return byte;
      continue;
    }
    bool dropThis = input().dropLineFeed && byte == '\n';
    input().dropLineFeed = false;
    if (!dropThis) return byte;
  }
}

// A script sends Enter as CR LF: the LF is the rest of the same Enter. A terminal sends CR
// alone, so a Ctrl-J typed after it is a key of its own.
void noteCarriageReturn() {
  if (!terminal().inputIsTerminal()) input().dropLineFeed = true;
}

// The next decoded key; false at the end of the input, or when what waits is to be drawn again
// (then `redraw` is set).
bool nextKey(KeyEvent& key) {
  InputState& state = input();
  for (;;) {
    if (state.decoder.next(key)) return true;
    int byte =
        nextByte(state.decoder.inSequence() ? kEscapeWaitMilliseconds : Terminal::kWaitForever);
    if (byte == Terminal::kResized || byte == Terminal::kContinued) {
      // A half-read sequence stays in the decoder and goes on at the next read.
      state.redraw = byte == Terminal::kResized ? InputState::Redraw::kResized
                                                : InputState::Redraw::kContinued;
      return false;
    }
    if (byte == Terminal::kTimedOut) {
      state.decoder.timeOut();
    } else if (byte == Terminal::kEndOfInput) {
      state.decoder.timeOut();
      return state.decoder.next(key);
    } else {
      state.decoder.feed(static_cast<std::uint8_t>(byte));
    }
  }
}

// A terminal answers a cursor report at once; one that does not know it never does. A reply
// begun may come in parts (over a slow link): its rest is waited for longer, so that it never
// becomes typed text.
constexpr int kCursorReportMilliseconds = 100;
constexpr int kCursorReplyRestMilliseconds = 1000;

// The reply to a cursor report, ESC [ row ; column R, taken byte by byte; anything else is a
// key typed meanwhile.
class CursorReply {
 public:
  enum class Step { kMore, kDone, kNotReply };
  Step add(std::uint8_t byte) {
    if (length_ < sizeof bytes_) bytes_[length_++] = byte;
    std::size_t at = length_ - 1;
    if (at == 0) return byte == 0x1B ? Step::kMore : Step::kNotReply;
    if (at == 1) return byte == '[' ? Step::kMore : Step::kNotReply;
    if (byte == ';' && !pastRow_) {
      pastRow_ = true;
      return Step::kMore;
    }
    if (byte >= '0' && byte <= '9' && length_ < sizeof bytes_) {
      if (pastRow_) column_ = column_ * 10 + (byte - '0');
      begun_ = true;
      return Step::kMore;
    }
    return byte == 'R' && pastRow_ && column_ > 0 ? Step::kDone : Step::kNotReply;
  }
  std::size_t column() const { return column_; }
  // ESC [ and a digit came: no key starts so, only the reply.
  bool begun() const { return begun_; }
  // The bytes taken, when they were no reply.
  std::string_view taken() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_), length_);
  }
  void clear() { *this = CursorReply(); }

 private:
  std::uint8_t bytes_[16] = {};
  std::size_t length_ = 0;
  std::size_t column_ = 0;
  bool pastRow_ = false;
  bool begun_ = false;
};

// A byte while a cursor report is awaited, kTimedOut or kEndOfInput. A stop asked meanwhile
// is carried out at once (the reply may still come after it), and a continue noted, for what
// waits to be drawn anew; a resize too, as windows are resized in bursts.
int nextReplyByte(int timeoutMilliseconds) {
  InputState& state = input();
  for (;;) {
    FileStatus failure;
    int byte = terminal().readByte(timeoutMilliseconds, failure);
    if (byte == Terminal::kHungUp) endByBreak();
    if (byte == Terminal::kFailed) {
      fatalFileError("standard input", failure, Place{module::kConsoleIn, site::kRead});
    }
    if (byte == Terminal::kStopAsked) {
      stopTheRun();
      byte = Terminal::kContinued;
    }
    if (byte == Terminal::kContinued) {
      state.continuedMeanwhile = true;
    } else if (byte == Terminal::kResized) {
      state.resizedMeanwhile = true;
    } else {
      return byte;
    }
  }
}

// Asks the terminal where its cursor is: its column from 1, or 0 without a reply in time. Keys
// that come before the reply go to the decoder, as if read in their turn; a reply begun and
// never ended is dropped.
std::size_t askCursorColumn() {
  InputState& state = input();
  if (!state.reportsCursor || state.decoder.inSequence() || !terminal().inputIsTerminal()) {
    return 0;
  }
  console().writeToScreen(screen::kReportCursor);
  console().flush();
  CursorReply reply;
  bool anything = false;
  for (;;) {
    int byte =
        nextReplyByte(reply.begun() ? kCursorReplyRestMilliseconds : kCursorReportMilliseconds);
    if (byte < 0) {
      // While stopped, the shell may have read the reply: that is no sign of a terminal that
      // does not answer.
      if (byte == Terminal::kTimedOut && !anything && !state.continuedMeanwhile) {
        state.reportsCursor = false;
      }
      break;
    }
    anything = true;
    CursorReply::Step step = reply.add(static_cast<std::uint8_t>(byte));
    if (step == CursorReply::Step::kDone) return reply.column();
    if (step == CursorReply::Step::kNotReply) {
      for (char c : reply.taken()) state.decoder.feed(static_cast<std::uint8_t>(c));
      reply.clear();
    }
  }
  if (!reply.begun()) {
    for (char c : reply.taken()) state.decoder.feed(static_cast<std::uint8_t>(c));
  }
  return 0;
}

// The question and the answer for the window's width now, as often as it changes meanwhile.
// After a stop or a continue meanwhile the shell has written below them: they are drawn again
// where it left the cursor.
void redrawForNewWidth(LineEditor& editor) {
  InputState& state = input();
  do {
    state.resizedMeanwhile = false;
    state.continuedMeanwhile = false;
    int columns = terminal().screenColumns();
    std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 0;
    std::size_t reported = width > 0 ? askCursorColumn() : 0;
    if (state.continuedMeanwhile) {
      columns = terminal().screenColumns();
      editor.drawAgainHere(columns > 0 ? static_cast<std::size_t>(columns) : 0);
      state.resizedMeanwhile = false;
    } else {
      editor.resize(width, reported, state.reflow);
    }
  } while (state.resizedMeanwhile);
}

// Nothing more will come: waiting again would wait forever, so the run ends as a break does.
// Written quietly: the input often ends because the terminal went away, output and all.
[[noreturn]] void endOfConsoleInput() {
  terminal().restoreMode();
  console().releaseCursor();
  if (!breakNoted()) {
    if (!console().atLineStart()) console().writeQuietly("\r\n");
    console().writeLineQuietly("Console input ended");
  }
  endByBreak();
}

void writeRepeated(std::string_view sequence, std::size_t times) {
  for (std::size_t written = 0; written < times; ++written) console().write(sequence);
}

// One key; false when `resizeEndsWait` and the window's size changed first.
bool readOneKey(std::uint8_t& key, bool resizeEndsWait) {
  InputState& state = input();
  if (state.pendingScanCode >= 0) {
    key = static_cast<std::uint8_t>(state.pendingScanCode);
    state.pendingScanCode = -1;
    return true;
  }
  terminal().beginKeyInput();
  state.decoder.takeAltKeys(terminal().inputIsTerminal());
  KeyEvent event;
  state.resizeEndsWait = resizeEndsWait;
  bool got = nextKey(event);
  state.resizeEndsWait = false;
  terminal().endKeyInput();
  if (state.redraw != InputState::Redraw::kNone) {
    state.redraw = InputState::Redraw::kNone;
    return false;
  }
  if (!got) endOfConsoleInput();
  if (event.kind == KeyEvent::Kind::kExtended) {
    state.pendingScanCode = event.code;
    key = 0;
    return true;
  }
  if (event.code == '\r') noteCarriageReturn();
  key = event.code;
  return true;
}

}  // namespace

std::uint8_t readKey() {
  std::uint8_t key = 0;
  readOneKey(key, false);
  return key;
}

bool readKeyOrResize(std::uint8_t& key) {
  return readOneKey(key, true);
}

void readLine(BoundedString<255>& text, std::string_view question) {
  InputState& state = input();
  // A scan code left over from a key read belongs to no line.
  state.pendingScanCode = -1;
  console().write(question);
  // The width is measured now: a change of size before this needs no redrawing.
  terminal().forgetResize();
  int columns = terminal().screenColumns();
  LineEditor editor(state.previousAnswer.view(), console().column(),
                    columns > 0 ? static_cast<std::size_t>(columns) : 0, question);
  terminal().beginKeyInput();
  // Each key's echo and each redraw reach the terminal whole. In key mode, so that a stop
  // waits for the screen to be in order and written.
  console().beginFrame();
  state.decoder.takeAltKeys(terminal().inputIsTerminal());
  for (;;) {
    KeyEvent key;
    state.resizeEndsWait = true;
    bool got = nextKey(key);
    state.resizeEndsWait = false;
    if (state.redraw != InputState::Redraw::kNone) {
      bool continued = state.redraw == InputState::Redraw::kContinued;
      state.redraw = InputState::Redraw::kNone;
      if (continued) {
        columns = terminal().screenColumns();
        editor.drawAgainHere(columns > 0 ? static_cast<std::size_t>(columns) : 0);
      } else {
        redrawForNewWidth(editor);
      }
      continue;
    }
    if (!got) {
      if (editor.text().empty()) endOfConsoleInput();
      editor.finish();
      break;
    }
    LineEditor::Outcome outcome = editor.feed(key);
    if (outcome == LineEditor::Outcome::kBreak) endByBreak();
    if (outcome == LineEditor::Outcome::kEnteredByCr) noteCarriageReturn();
    if (outcome != LineEditor::Outcome::kEditing) break;
  }
  console().endFrame();
  terminal().endKeyInput();
  text.assign(editor.text());
  if (!editor.text().empty()) state.previousAnswer.assign(editor.text());
}

void cursorUp(std::size_t lines) {
  writeRepeated(screen::kCursorUp, lines);
}

void cursorDown(std::size_t lines) {
  writeRepeated(screen::kCursorDown, lines);
}

void resetConsoleInput() {
  input() = InputState();
}
