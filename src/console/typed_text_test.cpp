/*
 * Checks storeAsTyped against a table of expected results and against a LineEditor fed the same
 * bytes, so that the two ways to give an answer cannot drift apart. The first test holds the
 * accepted answers, the second the refused ones. Both switch the process-wide conversion on and
 * off for each case.
 */
#include "console/typed_text.h"

#include <gtest/gtest.h>

#include <string>

#include "console/charset.h"
#include "support/bytes.h"
#include "support/fixtures.h"

namespace {

const std::string kDayInUtf8 = "\xE6\x97\xA5";  // 日
const std::string kDayInSjis = "\x93\xFA";
const std::string kSmileInUtf8 = "\xF0\x9F\x98\x80";  // no Shift-JIS character

class TypedTextTest : public FakeRunTest {
 protected:
  // An ASSERT that fails leaves the test before its own stop, so the conversion is stopped here
  // too.
  void TearDown() override { stopCharsetConversion(); }

  // What the answer line stores for the same bytes typed, then Enter.
  std::string typedAtTheLine(const std::string& bytes) {
    LineEditor editor("");
    // Each byte goes in as a key of its own, so a UTF-8 character reaches the editor in pieces, as
    // from a terminal.
    for (char c : bytes + "\r")
      editor.feed(KeyEvent{KeyEvent::Kind::kByte, static_cast<std::uint8_t>(c)});
    return std::string(editor.text());
  }
};

struct Case {
  const char* name;
  const char* setupSet;  // "" for none
  std::string given;
  TypedText result;
  std::string stored;  // when kStored
};

TEST_F(TypedTextTest, AGivenAnswerIsStoredAsTheSameBytesTyped) {
  const Case cases[] = {
      {"plain text", "", "ann@example.org", TypedText::kStored, "ann@example.org"},
      {"empty", "", "", TypedText::kStored, ""},
      {"a Tab is text", "", "a\tb", TypedText::kStored, "a\tb"},
      {"79 bytes", "", std::string(79, 'x'), TypedText::kStored, std::string(79, 'x')},
      {"UTF-8 without a setup set", "", kDayInUtf8 + "!", TypedText::kStored, kDayInUtf8 + "!"},
      {"bytes that are no UTF-8 pass without a setup set", "", "\x82\xA0 ;$Q", TypedText::kStored,
       "\x82\xA0 ;$Q"},
      {"converted into Shift-JIS", "SHIFT_JIS", "A" + kDayInUtf8, TypedText::kStored,
       "A" + kDayInSjis},
      {"39 Shift-JIS characters", "SHIFT_JIS",
       [] {
         std::string days;
         // 39 characters are 117 bytes as typed but 78 as stored, within the 79 an answer holds:
         // the limit applies after conversion.
         for (int i = 0; i < 39; ++i) days += kDayInUtf8;
         return days;
       }(),
       TypedText::kStored,
       [] {
         std::string days;
         for (int i = 0; i < 39; ++i) days += kDayInSjis;
         return days;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.setupSet != '\0') {
      ASSERT_TRUE(startCharsetConversion(c.setupSet, "UTF-8"));
    }
    AnswerText stored;
    EXPECT_EQ(storeAsTyped(c.given, stored), c.result);
    EXPECT_EQ(std::string(stored.view()), c.stored);
    // The table's text could be wrong in the same way as the code; the editor gives a second
    // opinion on the same bytes.
    EXPECT_EQ(std::string(stored.view()), typedAtTheLine(c.given)) << "differs from typed";
    // The next case may have no setup set and would otherwise be converted with this one's.
    stopCharsetConversion();
  }
}

// Only the result is compared here: characters before the refused one may already be in `stored`,
// as with `smile ` ahead of the character Shift-JIS lacks.
TEST_F(TypedTextTest, WhatTheLineWouldRefuseIsRefusedWhole) {
  std::string fortyDays;
  // One character more than the accepted case: 40 times 2 is 80 stored bytes, one past the limit.
  for (int i = 0; i < 40; ++i) fortyDays += kDayInUtf8;
  const Case cases[] = {
      {"80 bytes", "", std::string(80, 'x'), TypedText::kTooLong, ""},
      {"a two-byte character at bytes 79 and 80", "", std::string(78, 'x') + "\xC3\xA9",
       TypedText::kTooLong, ""},
      {"40 Shift-JIS characters", "SHIFT_JIS", fortyDays, TypedText::kTooLong, ""},
      {"a line end", "", "two\nlines", TypedText::kControl, ""},
      {"a CR", "", "a\rb", TypedText::kControl, ""},
      {"ESC", "", "\x1B[2J", TypedText::kControl, ""},
      {"DEL", "", "a\x7F", TypedText::kControl, ""},
      {"NUL", "", std::string("a\0b", 3), TypedText::kControl, ""},
      {"a character Shift-JIS lacks", "SHIFT_JIS", "smile " + kSmileInUtf8,
       TypedText::kNotInSetupSet, ""},
      {"a byte that is no UTF-8", "SHIFT_JIS", "bad \xFF", TypedText::kNotInSetupSet, ""},
      {"a character cut short at the end", "SHIFT_JIS", "cut \xE6\x97", TypedText::kNotInSetupSet,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.setupSet != '\0') {
      ASSERT_TRUE(startCharsetConversion(c.setupSet, "UTF-8"));
    }
    AnswerText stored;
    EXPECT_EQ(storeAsTyped(c.given, stored), c.result);
    stopCharsetConversion();
  }
}

}  // namespace
