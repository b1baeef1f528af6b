#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char kPause = static_cast<char>(0xFE);

// Keys written the way a test reads them: "x" for a byte, "ext 48" for an extended key.
std::string describe(const KeyEvent& key) {
  char text[16];
  if (key.kind == KeyEvent::Kind::kExtended) {
    std::snprintf(text, sizeof text, "ext %02X", key.code);
  } else if (key.code >= 0x21 && key.code < 0x7F) {
    std::snprintf(text, sizeof text, "%c", key.code);
  } else {
    std::snprintf(text, sizeof text, "byte %02X", key.code);
  }
  return text;
}

// Feeds the bytes as the console input does, taking the keys after every byte; kPause is a wait
// that ran out, and the end of the bytes is the end of the input.
std::vector<std::string> decode(const std::string& bytes, bool fromKeyboard = true) {
  KeyDecoder decoder;
  decoder.takeAltKeys(fromKeyboard);
  std::vector<std::string> keys;
  auto take = [&] {
    KeyEvent key;
    while (decoder.next(key)) keys.push_back(describe(key));
  };
  for (char c : bytes) {
    if (c == kPause) {
      decoder.timeOut();
    } else {
      decoder.feed(static_cast<std::uint8_t>(c));
    }
    take();
  }
  decoder.timeOut();
  take();
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, CursorKeysBecomeScanCodes) {
  expectCases({
      {"Up", "\x1B[A", {"ext 48"}},
      {"Up, application mode", "\x1BOA", {"ext 48"}},
      {"Down", "\x1B[B", {"ext 50"}},
      {"Down, application mode", "\x1BOB", {"ext 50"}},
      {"Right", "\x1B[C", {"ext 4D"}},
      {"Right, application mode", "\x1BOC", {"ext 4D"}},
      {"Left", "\x1B[D", {"ext 4B"}},
      {"Left, application mode", "\x1BOD", {"ext 4B"}},
      {"Home", "\x1B[H", {"ext 47"}},
      {"Home, application mode", "\x1BOH", {"ext 47"}},
      {"End", "\x1B[F", {"ext 4F"}},
      {"End, application mode", "\x1BOF", {"ext 4F"}},
      {"two arrows in a row", "\x1B[B\x1B[A", {"ext 50", "ext 48"}},
  });
}

TEST(KeyDecoder, EditingKeysInTheirTildeForms) {
  expectCases({
      {"Home 1~", "\x1B[1~", {"ext 47"}},
      {"Home 7~", "\x1B[7~", {"ext 47"}},
      {"Ins", "\x1B[2~", {"ext 52"}},
      {"Del", "\x1B[3~", {"ext 53"}},
      {"End 4~", "\x1B[4~", {"ext 4F"}},
      {"End 8~", "\x1B[8~", {"ext 4F"}},
      {"PgUp", "\x1B[5~", {"ext 49"}},
      {"PgDn", "\x1B[6~", {"ext 51"}},
  });
}

// A numeric pad left in application mode must still give the 2 and 8 that move a menu.
TEST(KeyDecoder, ApplicationKeypadGivesThePadKeys) {
  expectCases({
      {"pad 2", "\x1BOr", {"2"}},
      {"pad 8", "\x1BOx", {"8"}},
      {"pad 0", "\x1BOp", {"0"}},
      {"pad 9", "\x1BOy", {"9"}},
      {"pad Enter", "\x1BOM", {"byte 0D"}},
      {"pad minus", "\x1BOm", {"-"}},
  });
}

TEST(KeyDecoder, FunctionKeysOneToTen) {
  expectCases({
      {"F1 SS3", "\x1BOP", {"ext 3B"}},
      {"F2 SS3", "\x1BOQ", {"ext 3C"}},
      {"F3 SS3", "\x1BOR", {"ext 3D"}},
      {"F4 SS3", "\x1BOS", {"ext 3E"}},
      {"F1 11~", "\x1B[11~", {"ext 3B"}},
      {"F2 12~", "\x1B[12~", {"ext 3C"}},
      {"F3 13~", "\x1B[13~", {"ext 3D"}},
      {"F4 14~", "\x1B[14~", {"ext 3E"}},
      {"F5", "\x1B[15~", {"ext 3F"}},
      {"F6", "\x1B[17~", {"ext 40"}},
      {"F7", "\x1B[18~", {"ext 41"}},
      {"F8", "\x1B[19~", {"ext 42"}},
      {"F9", "\x1B[20~", {"ext 43"}},
      {"F10", "\x1B[21~", {"ext 44"}},
      {"F1 Linux console", "\x1B[[A", {"ext 3B"}},
      {"F2 Linux console", "\x1B[[B", {"ext 3C"}},
      {"F3 Linux console", "\x1B[[C", {"ext 3D"}},
      {"F4 Linux console", "\x1B[[D", {"ext 3E"}},
      {"F5 Linux console", "\x1B[[E", {"ext 3F"}},
  });
}

TEST(KeyDecoder, ALoneEscapeComesAfterTheWait) {
  expectCases({
      {"then a pause", std::string("\x1B") + kPause, {"byte 1B"}},
      {"then a key after the pause", std::string("\x1B") + kPause + "a", {"byte 1B", "a"}},
      {"at the end of the input", "\x1B", {"byte 1B"}},
      {"twice", std::string("\x1B\x1B") + kPause, {"byte 1B", "byte 1B"}},
      {"before a sequence", "\x1B\x1B[A", {"byte 1B", "ext 48"}},
  });
  KeyDecoder decoder;
  decoder.feed(0x1B);
  KeyEvent key;
  EXPECT_TRUE(decoder.inSequence());
  EXPECT_FALSE(decoder.next(key));
  decoder.timeOut();
  EXPECT_FALSE(decoder.inSequence());
  ASSERT_TRUE(decoder.next(key));
  EXPECT_EQ(describe(key), "byte 1B");
}

// No byte of a sequence may count as a key of its own: "ESC [ 2 ~" is Ins, never a "2".
TEST(KeyDecoder, OtherSequencesAreSwallowedWhole) {
  expectCases({
      {"Ins then a key", "\x1B[2~x", {"ext 52", "x"}},
      {"F11", "\x1B[23~x", {"x"}},
      {"F12", "\x1B[24~x", {"x"}},
      {"a number that is no key", "\x1B[9~x", {"x"}},
      {"bracketed paste start", "\x1B[200~x", {"x"}},
      {"a device report", "\x1B[?1;2cx", {"x"}},
      {"a cursor report", "\x1B[12;40Rx", {"x"}},
      {"Shift-Tab", "\x1B[Zx", {"x"}},
      {"ESC [ P is no F1", "\x1B[Px", {"x"}},
      {"SS3 with no key", "\x1BOZy", {"y"}},
      {"a long parameter list",
       "\x1B[" + std::string(40, '1') + ";" + std::string(40, '2') + "~x",
       {"x"}},
  });
}

// From a keyboard, ESC and a character is Alt with that key: one key, given as Escape. From a
// pipe, every byte is meant: the ESC is a key, and so is the character after it.
TEST(KeyDecoder, EscapeAndACharacter) {
  struct SourceCase {
    const char* name;
    bool fromKeyboard;
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      {"Alt with a key", true, "\033ax", {"byte 1B", "x"}},
      {"ESC then a letter from a pipe", false, "\033ax", {"byte 1B", "a", "x"}},
      {"ESC then a digit from a pipe", false, "\0332", {"byte 1B", "2"}},
      {"a sequence from a pipe", false, "\033[Ax", {"ext 48", "x"}},
      {"a pad key from a pipe", false, "\033OBx", {"ext 50", "x"}},
  };
  for (const SourceCase& c : cases) {
    EXPECT_EQ(decode(c.bytes, c.fromKeyboard), c.keys) << c.name;
  }
}

// A control byte cannot be part of a sequence: the sequence is dropped and the byte kept.
TEST(KeyDecoder, AControlByteInsideASequence) {
  expectCases({
      {"CR inside CSI", "\x1B[1\r", {"byte 0D"}},
      {"Ctrl-C inside CSI", "\x1B[\x03", {"byte 03"}},
      {"CR after SS3", "\x1BO\r", {"byte 0D"}},
      {"a new sequence inside CSI", "\x1B[1\x1B[B", {"ext 50"}},
      {"CR right after ESC", "\x1B\r", {"byte 1B", "byte 0D"}},
      {"Backspace right after ESC", "\x1B\x7F", {"byte 1B", "byte 7F"}},
  });
}

TEST(KeyDecoder, PlainBytesPassAsTheyAre) {
  expectCases({
      {"letters and digits", "aZ28", {"a", "Z", "2", "8"}},
      {"control codes",
       std::string("\x00\x03\x0A\x0B\x0D\x7F", 6),
       {"byte 00", "byte 03", "byte 0A", "byte 0B", "byte 0D", "byte 7F"}},
      {"UTF-8", "\xC3\xA9", {"byte C3", "byte A9"}},
  });
}

}  // namespace
