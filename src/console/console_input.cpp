#include "console/console_input.h"

#include "base/break_flag.h"
#include "base/diagnostic.h"
#include "base/run_end.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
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
};

InputState& input() {
  static InputState state;
  return state;
}

// The next byte of the keyboard, or Terminal::kTimedOut / kEndOfInput.
int nextByte(int timeoutMilliseconds) {
  for (;;) {
    int byte = terminal().readByte(timeoutMilliseconds);
    if (byte == Terminal::kFailed) {
      fatalFileError("standard input", terminal().lastError(),
                     Place{module::kConsoleIn, site::kRead});
    }
    if (byte == Terminal::kTimedOut) return byte;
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

// The next decoded key; false at the end of the input.
bool nextKey(KeyEvent& key) {
  InputState& state = input();
  for (;;) {
    if (state.decoder.next(key)) return true;
    int byte =
        nextByte(state.decoder.inSequence() ? kEscapeWaitMilliseconds : Terminal::kWaitForever);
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

}  // namespace

std::uint8_t readKey() {
  InputState& state = input();
  if (state.pendingScanCode >= 0) {
    auto code = static_cast<std::uint8_t>(state.pendingScanCode);
    state.pendingScanCode = -1;
    return code;
  }
  terminal().beginKeyInput();
  state.decoder.takeAltKeys(terminal().inputIsTerminal());
  KeyEvent key;
  bool got = nextKey(key);
  terminal().endKeyInput();
  if (!got) endOfConsoleInput();
  if (key.kind == KeyEvent::Kind::kExtended) {
    state.pendingScanCode = key.code;
    return 0;
  }
  if (key.code == '\r') noteCarriageReturn();
  return key.code;
}

void readLine(BoundedString<255>& text) {
  InputState& state = input();
  // A scan code left over from a key read belongs to no line.
  state.pendingScanCode = -1;
  int columns = terminal().screenColumns();
  LineEditor editor(state.previousAnswer.view(), console().column(),
                    columns > 0 ? static_cast<std::size_t>(columns) : 0);
  terminal().beginKeyInput();
  state.decoder.takeAltKeys(terminal().inputIsTerminal());
  for (;;) {
    KeyEvent key;
    if (!nextKey(key)) {
      if (editor.text().empty()) endOfConsoleInput();
      editor.finish();
      break;
    }
    LineEditor::Outcome outcome = editor.feed(key);
    if (outcome == LineEditor::Outcome::kBreak) endByBreak();
    if (outcome == LineEditor::Outcome::kEnteredByCr) noteCarriageReturn();
    if (outcome != LineEditor::Outcome::kEditing) break;
  }
  terminal().endKeyInput();
  text.assign(editor.text());
  if (!editor.text().empty()) state.previousAnswer.assign(editor.text());
}

void cursorUp(std::size_t lines) {
  writeRepeated("\x1B[A", lines);
}

void cursorDown(std::size_t lines) {
  writeRepeated("\x1B[B", lines);
}

void resetConsoleInput() {
  input() = InputState();
}
