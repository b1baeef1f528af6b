// The keyboard: the key decoder fed terminal bytes, the line editor fed keys, and readKey,
// readLine and the cursor moves over a scripted terminal.
//
// Input: byte 0 picks the part (its value modulo 3); the rest is for that part.
//   0  decoder: bytes fed one at a time; 0xFE stands for a pause (timeOut)
//   1  line editor: byte 1 the length of the previous answer, then that answer, then keys:
//      0xE0 and a byte is an extended key with that scan code, any other byte a plain key
//   2  console input: operations, 0x1F, the terminal script. An operation byte b is readKey
//      (b % 4 == 0), readLine (1), cursorUp (2) or cursorDown (3) by 1 + b / 4 % 8 lines
//
// Checked: a byte outside a sequence comes out as itself; extended keys are PC scan codes; the
// editor against an independent model of its keys, and its echo on the screen (a Tab as blanks
// to the next multiple of 8); a read line holds at most 79 bytes and no control byte but Tab; a
// cursor move writes three bytes a line; the
// run ends only by the end of the keys or Ctrl-C.

#include <cwchar>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_input.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "harness/harness.h"

namespace {

constexpr std::uint8_t kPauseByte = 0xFE;
constexpr std::uint8_t kExtendedPrefix = 0xE0;

bool isScanCode(std::uint8_t code) {
  if (code >= scan::kF1 && code < scan::kF1 + 10) return true;
  switch (code) {
    case scan::kHome:
    case scan::kUp:
    case scan::kPageUp:
    case scan::kLeft:
    case scan::kRight:
    case scan::kEnd:
    case scan::kDown:
    case scan::kPageDown:
    case scan::kInsert:
    case scan::kDelete:
      return true;
    default:
      return false;
  }
}

void fuzzDecoder(std::string_view bytes) {
  KeyDecoder decoder;
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    bool inGround = !decoder.inSequence();
    if (byte == kPauseByte) {
      decoder.timeOut();
      FUZZ_CHECK(!decoder.inSequence(), "a sequence stays open after a pause");
    } else {
      decoder.feed(byte);
    }
    KeyEvent keys[8];
    std::size_t count = 0;
    KeyEvent key;
    while (count < 8 && decoder.next(key)) keys[count++] = key;
    FUZZ_CHECK(count <= 2, "one byte gave " + std::to_string(count) + " keys");
    for (std::size_t i = 0; i < count; ++i) {
      FUZZ_CHECK(keys[i].kind != KeyEvent::Kind::kNone, "an empty key");
      if (keys[i].kind == KeyEvent::Kind::kExtended) {
        FUZZ_CHECK(isScanCode(keys[i].code), "scan code " + std::to_string(keys[i].code));
      }
    }
    if (byte == kPauseByte) {
      FUZZ_CHECK(count == 0 ||
                     (count == 1 && keys[0].kind == KeyEvent::Kind::kByte && keys[0].code == 0x1B),
                 "a pause gave a key other than Escape");
    } else if (inGround && byte != 0x1B) {
      FUZZ_CHECK(count == 1 && keys[0].kind == KeyEvent::Kind::kByte && keys[0].code == byte,
                 "byte " + std::to_string(byte) + " outside a sequence did not come out as itself");
    }
  }
}

// The editing keys as documented: insert up to 79 bytes, a character whole or not at all (a
// UTF-8 sequence waits for its last byte; bytes of one cut short stand as characters of their
// own; one of no width joins the character before it), Backspace and Delete drop the last
// character, Ctrl-U clears, Up recalls the previous answer when there is one, a Tab is text,
// other control bytes are refused (the bell rings; the screen model shows no BEL).
struct EditorModel {
  std::string line;
  std::vector<std::size_t> lengths;  // of each character of the line
  std::string pending;
  std::string previous;

  static bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
  static std::size_t sequenceLength(char lead) {
    auto c = static_cast<unsigned char>(lead);
    return (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  }
  static bool isControl(char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
  }
  // A whole UTF-8 sequence whose code point the locale gives no width.
  static bool hasNoWidth(const std::string& character) {
    if (character.size() < 2) return false;
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    auto point = static_cast<wchar_t>(static_cast<unsigned char>(character[0]) &
                                      kLeadBits[character.size()]);
    for (std::size_t i = 1; i < character.size(); ++i) {
      point = (point << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    }
    return ::wcwidth(point) == 0;
  }

  void insertCharacter(const std::string& character) {
    if (line.size() + character.size() > LineEditor::kLongestLine) return;
    line += character;
    if (hasNoWidth(character) && !lengths.empty()) {
      lengths.back() += character.size();
    } else {
      lengths.push_back(character.size());
    }
  }
  void settle() {
    for (char c : pending) insertCharacter(std::string(1, c));
    pending.clear();
  }
  void insert(char c) {
    if (isControl(c)) {
      settle();
      return;
    }
    bool ascii = static_cast<unsigned char>(c) < 0x80;
    if (!pending.empty() && (ascii || !isContinuation(c))) settle();
    if (pending.empty()) {
      if (ascii || sequenceLength(c) == 1) {
        insertCharacter(std::string(1, c));
      } else {
        pending.push_back(c);
      }
      return;
    }
    pending.push_back(c);
    if (pending.size() == sequenceLength(pending[0])) {
      insertCharacter(pending);
      pending.clear();
    }
  }
  void dropLast() {
    if (lengths.empty()) return;
    line.resize(line.size() - lengths.back());
    lengths.pop_back();
  }
  LineEditor::Outcome feed(const KeyEvent& key) {
    if (key.kind == KeyEvent::Kind::kExtended) {
      settle();
      if (key.code == scan::kUp && !previous.empty()) {
        line.clear();
        lengths.clear();
        for (char c : previous) insert(c);
        settle();
      }
      return LineEditor::Outcome::kEditing;
    }
    if (key.code == 0x03) return LineEditor::Outcome::kBreak;
    if ((key.code >= 0x20 && key.code != 0x7F) || key.code == '\t') {
      insert(static_cast<char>(key.code));
      return LineEditor::Outcome::kEditing;
    }
    settle();
    switch (key.code) {
      case '\r':
        return LineEditor::Outcome::kEnteredByCr;
      case '\n':
        return LineEditor::Outcome::kEnteredByLf;
      case 0x08:
      case 0x7F:
        dropLast();
        return LineEditor::Outcome::kEditing;
      case 0x15:
        line.clear();
        lengths.clear();
        return LineEditor::Outcome::kEditing;
      default:
        return LineEditor::Outcome::kEditing;
    }
  }
};

// A terminal line as the echo leaves it, for ASCII: BS moves left, CR to the start, HT to the
// next multiple of 8, BEL shows nothing, any other byte is written where the cursor is.
struct ScreenLine {
  std::string cells;
  std::size_t column = 0;

  void show(std::string_view echo) {
    for (char c : echo) {
      if (c == '\b') {
        if (column > 0) --column;
      } else if (c == '\r') {
        column = 0;
      } else if (c == '\t') {
        column = (column / 8 + 1) * 8;
      } else if (c != '\x07') {
        if (cells.size() <= column) cells.resize(column + 1, ' ');
        cells[column++] = c;
      }
    }
  }
};

// The line as a terminal shows it: a Tab up to the next multiple of 8.
std::string shownText(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\t') {
      shown.resize((shown.size() / 8 + 1) * 8, ' ');
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

void fuzzEditor(std::string_view bytes) {
  std::size_t previousLength = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 80;
  bytes.remove_prefix(bytes.empty() ? 0 : 1);
  std::string previous(bytes.substr(0, previousLength));
  bytes.remove_prefix(previous.size());

  fuzz::Session session;
  LineEditor editor(previous);
  EditorModel model;
  model.previous = previous;
  bool echoComparable = true;
  // Control bytes of the previous answer are never recalled; wide characters are not modelled.
  for (char c : previous) echoComparable = echoComparable && static_cast<unsigned char>(c) < 0x80;
  ScreenLine screen;
  std::size_t echoed = 0;
  LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
  int exitCode = session.run([&] {
    for (std::size_t i = 0; i < bytes.size() && outcome == LineEditor::Outcome::kEditing; ++i) {
      KeyEvent key{KeyEvent::Kind::kByte, static_cast<std::uint8_t>(bytes[i])};
      if (key.code == kExtendedPrefix && i + 1 < bytes.size()) {
        key = KeyEvent{KeyEvent::Kind::kExtended, static_cast<std::uint8_t>(bytes[++i])};
      } else {
        echoComparable = echoComparable && key.code < 0x80;
      }
      LineEditor::Outcome expected = model.feed(key);
      outcome = editor.feed(key);
      FUZZ_CHECK(outcome == expected, "key " + std::to_string(i));
      FUZZ_CHECK(editor.text() == model.line, "after key " + std::to_string(i) + ": " +
                                                  fuzz::printable(editor.text()) + ", expected " +
                                                  fuzz::printable(model.line));
      if (!echoComparable || outcome != LineEditor::Outcome::kEditing) continue;
      // While editing, the screen shows the line and the cursor stands right after it.
      const std::string& output = session.files.standardOutput();
      screen.show(std::string_view(output).substr(echoed));
      echoed = output.size();
      std::string shown = shownText(editor.text());
      std::string onScreen = screen.cells.substr(0, shown.size());
      onScreen.resize(shown.size(), ' ');
      bool restBlank = true;
      for (std::size_t c = shown.size(); c < screen.cells.size(); ++c) {
        restBlank = restBlank && screen.cells[c] == ' ';
      }
      FUZZ_CHECK(screen.column == shown.size() && onScreen == shown && restBlank,
                 "after key " + std::to_string(i) + " the screen shows " +
                     fuzz::printable(screen.cells) + " with the cursor at " +
                     std::to_string(screen.column) + " for " + fuzz::printable(editor.text()) +
                     "\necho: " + fuzz::printable(output));
    }
    if (outcome == LineEditor::Outcome::kEditing) editor.finish();
  });
  FUZZ_CHECK(exitCode == -1, "the editor ended the run");
  FUZZ_CHECK(editor.text().size() <= LineEditor::kLongestLine, "line too long");
}

void fuzzConsoleInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> sections = fuzz::splitSections(data, size, '\x1F', 2);
  std::string_view operations = fuzz::section(sections, 0);
  std::string_view script = fuzz::section(sections, 1);
  fuzz::Session session;
  session.keys.setScript(std::string(script));
  std::string& screen = session.files.standardOutput();

  // With only readLine and a script of printable text and CRs, the lines are known beforehand.
  bool linesKnown = true;
  for (char c : operations) linesKnown = linesKnown && static_cast<unsigned char>(c) % 4 == 1;
  for (char c : script) linesKnown = linesKnown && ((c >= 0x20 && c < 0x7F) || c == '\r');
  std::vector<std::string> expectedLines;
  if (linesKnown) {
    for (std::string_view piece : fuzz::splitSections(
             reinterpret_cast<const std::uint8_t*>(script.data()), script.size(), '\r', 4096)) {
      expectedLines.emplace_back(piece.substr(0, LineEditor::kLongestLine));
    }
    // After the last CR only a line with something typed is read; an empty rest ends the input.
    if (expectedLines.back().empty()) expectedLines.pop_back();
  }

  std::size_t linesRead = 0;
  int exitCode = session.run([&] {
    for (char c : operations) {
      auto op = static_cast<unsigned char>(c);
      auto lines = static_cast<std::int16_t>(1 + op / 4 % 8);
      writePendingOutput();
      std::size_t before = screen.size();
      switch (op % 4) {
        case 0:
          readKey();
          break;
        case 1: {
          BoundedString<255> text;
          readLine(text);
          FUZZ_CHECK(text.size() <= LineEditor::kLongestLine,
                     "line of " + std::to_string(text.size()));
          for (char t : text.view()) {
            FUZZ_CHECK((static_cast<unsigned char>(t) >= 0x20 || t == '\t') && t != 0x7F,
                       "control byte in the line " + fuzz::printable(text.view()));
          }
          if (linesKnown) {
            FUZZ_CHECK(
                linesRead < expectedLines.size() && text.view() == expectedLines[linesRead],
                "line " + std::to_string(linesRead) + " read as " + fuzz::printable(text.view()));
          }
          ++linesRead;
          break;
        }
        case 2:
        case 3: {
          if (op % 4 == 2) {
            cursorUp(lines);
          } else {
            cursorDown(lines);
          }
          std::string piece = op % 4 == 2 ? "\x1B[A" : "\x1B[B";
          std::string expected;
          for (int i = 0; i < lines; ++i) expected += piece;
          writePendingOutput();
          FUZZ_CHECK(screen.substr(before) == expected, fuzz::printable(screen.substr(before)));
          break;
        }
      }
      FUZZ_CHECK(!session.keys.inKeyMode(), "the terminal is left in key mode");
    }
  });
  FUZZ_CHECK(exitCode == -1 || exitCode == 255, "exit " + std::to_string(exitCode));
  FUZZ_CHECK(!session.keys.inKeyMode(), "the terminal is left in key mode at the end");
  if (linesKnown) {
    FUZZ_CHECK(
        exitCode == -1 ? linesRead <= expectedLines.size() : linesRead == expectedLines.size(),
        "read " + std::to_string(linesRead) + " of " + std::to_string(expectedLines.size()) +
            " lines, exit " + std::to_string(exitCode));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      fuzzDecoder(rest);
      break;
    case 1:
      fuzzEditor(rest);
      break;
    default:
      fuzzConsoleInput(data + 1, size - 1);
      break;
  }
  return 0;
}
