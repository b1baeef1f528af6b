/*
 * Checks the conversion between the setup's set and the terminal's from raw byte strings: text
 * shown, sets refused, columns measured, characters cut short. The chosen pair of sets is shared
 * by the whole process, so a test starts it, calls the functions that depend on it, and the
 * fixture drops it afterwards. A start that succeeds replaces the pair before it, which lets one
 * test go through several. One test goes through the console, to tell its converting writes from
 * its plain ones.
 */
#include "console/charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "console/console.h"
#include "support/fixtures.h"

namespace {

const std::string kDayInUtf8 = "\xE6\x97\xA5";  // 日
const std::string kDayInSjis = "\x93\xFA";      // 日 in Shift-JIS
const std::string kBookInSjis = "\x96\x7B";     // 本: its second byte is ASCII's '{'
const std::string kSoInSjis = "\x83\x5C";       // ソ: its second byte is ASCII's backslash
const std::string kReplacement = "\xEF\xBF\xBD";

// Makes a single call and drops whatever did not fit, as `text` is a copy of the view. `capacity`
// must not exceed the 256 bytes of `buffer`.
std::string shownFor(std::string_view text, std::size_t capacity = 256) {
  char buffer[256];
  std::size_t length = convertForScreen(text, buffer, capacity);
  return std::string(buffer, length);
}

class CharsetTest : public FakeRunTest {
 protected:
  // Runs after a failed ASSERT too, so no pair leaks into the next test.
  void TearDown() override { stopCharsetConversion(); }
  void startShiftJisOnUtf8() { ASSERT_TRUE(startCharsetConversion("SHIFT_JIS", "UTF-8")); }
};

TEST_F(CharsetTest, WithoutASetupSetBytesPassAsTheyAre) {
  EXPECT_FALSE(charsetConverts());
  EXPECT_EQ(shownFor(kDayInSjis + "\x80\xFF"), kDayInSjis + "\x80\xFF");
}

TEST_F(CharsetTest, SetupTextIsShownInTheTerminalsSet) {
  startShiftJisOnUtf8();
  // 0x85 0x40 has the form of a pair, so both bytes go for one mark and "b" survives. 0x0D cannot
  // be a second byte, so after 0x93 only the lead byte is replaced and the line end stays whole.
  // Some literals are split because a hex escape would take a following "a" or "b" as another
  // digit.
  struct Case {
    const char* name;
    std::string setup;
    std::string shown;
  } cases[] = {
      {"ASCII", "To: a\\b~\x1B[7m\r\n", "To: a\\b~\x1B[7m\r\n"},
      {"two double-byte characters", kDayInSjis + kBookInSjis, kDayInUtf8 + "\xE6\x9C\xAC"},
      {"a trail byte in the ASCII range", kSoInSjis + "x",
       "\xE3\x82\xBD"
       "x"},
      {"a half-width katakana byte", "\xB1", "\xEF\xBD\xB1"},
      {"a pair that does not convert: one mark",
       "a\x85\x40"
       "b",
       "a" + kReplacement + "b"},
      {"a byte that starts nothing",
       "\x80"
       "a",
       kReplacement + "a"},
      {"a lead byte before a line end", "\x93\r\n", kReplacement + "\r\n"},
      {"a lead byte at the end", "a\x93", "a" + kReplacement},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownFor(c.setup), c.shown) << c.name;
  }
}

// A character that converts to a C1 control would be obeyed by the terminal, not shown.
TEST_F(CharsetTest, CharactersThatBecomeC1ControlsShowAsTheMark) {
  ASSERT_TRUE(startCharsetConversion("ISO-8859-1", "UTF-8"));
  // U+009B is the one-character form of ESC [, so 0x9B with "2J" would clear the screen. 0xA0 is
  // the first byte past the C1 range and converts as usual.
  EXPECT_EQ(shownFor("a\x9B"
                     "2J\x85\xA0\xE9"),
            "a" + kReplacement + "2J" + kReplacement + "\xC2\xA0\xC3\xA9");
  // ISO-8859-15 has no U+FFFD, hence the "?".
  ASSERT_TRUE(startCharsetConversion("ISO-8859-1", "ISO-8859-15"));
  EXPECT_EQ(shownFor("a\x9B"
                     "b\xE9"),
            "a?b\xE9");
}

// A label cut to a buffer keeps whole characters, and what was not taken stays in the text.
TEST_F(CharsetTest, AFullBufferEndsOnACharacterBoundary) {
  startShiftJisOnUtf8();
  std::string_view text = "a\x93\xFA\x96\x7B";
  // "a" takes 1 byte and the first kanji 3, which makes 4; the second would need 7 of the 6, so
  // its two setup bytes stay in `text`.
  char buffer[6];
  std::size_t length = convertForScreen(text, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, length), "a" + kDayInUtf8);
  EXPECT_EQ(text, kBookInSjis);
  std::string_view cut = "a\x93\xFA";
  // After "a" 2 bytes are left, too few for the 3 of the kanji.
  EXPECT_EQ(convertForScreen(cut, buffer, 3), 1u);
}

TEST_F(CharsetTest, SetsThatCannotServeAreRefused) {
  const char* refused[] = {"NO-SUCH-SET", "", "UTF-16", "ISO-2022-JP"};
  for (const char* name : refused) {
    EXPECT_FALSE(startCharsetConversion(name, "UTF-8")) << name;
    EXPECT_FALSE(charsetConverts()) << name;
  }
  EXPECT_FALSE(startCharsetConversion("SHIFT_JIS", "NO-SUCH-SET"));
  for (const char* name : {"SHIFT_JIS", "CP932", "EUC-JP"}) {
    EXPECT_TRUE(startCharsetConversion(name, "UTF-8")) << name;
  }
}

TEST_F(CharsetTest, ARefusalNamesItsCause) {
  struct Case {
    const char* setup;
    const char* terminal;
    CharsetRefusal refusal;
    int lackingByte;
  } cases[] = {
      {"NO-SUCH-SET", "UTF-8", CharsetRefusal::kUnknown, -1},
      {"SHIFT_JIS", "NO-SUCH-SET", CharsetRefusal::kUnknown, -1},
      {"UTF-16", "UTF-8", CharsetRefusal::kAsciiLost, -1},
      {"SHIFT_JIS", "ANSI_X3.4-1968", CharsetRefusal::kLocaleLacks, 0x5C},
  };
  for (const Case& c : cases) {
    // Starts at 0, so that the -1 expected below shows the function sets it even when no byte is
    // to blame.
    int lacking = 0;
    EXPECT_EQ(charsetRefusal(c.setup, c.terminal, lacking), c.refusal) << c.setup;
    EXPECT_EQ(lacking, c.lackingByte) << c.setup;
  }
}

TEST_F(CharsetTest, ConsoleTextIsConvertedButShownBytesAreNot) {
  startShiftJisOnUtf8();
  console().writeLine("$C ", kDayInSjis);
  console().writeToScreen(kDayInUtf8);
  EXPECT_EQ(shown(), "$C " + kDayInUtf8 + "\r\n" + kDayInUtf8);
  // The line end brings the column back to 0; the kanji then counts 2, not its 3 bytes.
  EXPECT_EQ(console().column(), 2u);
}

TEST_F(CharsetTest, CharactersAreMeasuredInTheTerminalsSet) {
  startShiftJisOnUtf8();
  EXPECT_EQ(terminalCharacterColumns("a"), 1);
  EXPECT_EQ(terminalCharacterColumns(kDayInUtf8), 2);
  EXPECT_EQ(terminalCharacterColumns("\xEF\xBD\xB1"), 1);  // half-width katakana
  // The same two characters now have other bytes, so the measure must follow the terminal's set of
  // the current pair.
  ASSERT_TRUE(startCharsetConversion("SHIFT_JIS", "EUC-JP"));
  EXPECT_EQ(terminalCharacterColumns("\xC6\xFC"), 2);  // 日 in EUC-JP
  EXPECT_EQ(terminalCharacterColumns("\x8E\xB1"), 1);  // half-width katakana in EUC-JP
}

}  // namespace

namespace {

// A text cut to a number of bytes may end inside a character: that one is left off, in the
// setup's set when it converts, else in the locale's. Bytes that start no character stay.
TEST_F(CharsetTest, ACharacterCutShortAtTheEndIsLeftOff) {
  // In the lone lead byte case the locale is UTF-8, where 0x93 starts nothing and would stay,
  // giving 3. The expected 2 shows that the setup's set decides while a conversion is on.
  struct Case {
    const char* name;
    bool shiftJis;
    const char* locale;
    std::string text;
    std::size_t kept;
  } cases[] = {
      {"UTF-8, two bytes of three", false, "C.UTF-8", "a" + kDayInUtf8.substr(0, 2), 1},
      {"UTF-8, whole", false, "C.UTF-8", "a" + kDayInUtf8, 4},
      {"UTF-8, a byte that starts nothing", false, "C.UTF-8", "a\x85", 2},
      {"the C locale knows no characters", false, "C", "a" + kDayInUtf8.substr(0, 2), 3},
      {"Shift-JIS, a lead byte alone", true, "C.UTF-8", kDayInSjis + "\x93", 2},
      {"Shift-JIS, whole", true, "C.UTF-8", kDayInSjis + kBookInSjis, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr);
    if (c.shiftJis) startShiftJisOnUtf8();
    EXPECT_EQ(lengthWithoutCutCharacter(c.text), c.kept);
    // A pair left on would override the locale that the next case sets.
    stopCharsetConversion();
    std::setlocale(LC_CTYPE, "C");
  }
}

}  // namespace
