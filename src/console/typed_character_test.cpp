/*
 * Types byte strings into a TypedCharacter and checks the last result, and for a whole character
 * its stored and shown bytes. The conversion is state shared by the whole process, so the fixture
 * stops it after each test. The terminal's set is first UTF-8, then EUC-JP, with Shift-JIS as the
 * setup's set both times.
 */
#include "console/typed_character.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"

namespace {

const std::string kDayInUtf8 = "\xE6\x97\xA5";  // 日
const std::string kDayInSjis = "\x93\xFA";      // 日 in Shift-JIS

class TypedCharacterTest : public FakeRunTest {
 protected:
  void TearDown() override { stopCharsetConversion(); }
};

// Only the last byte's result is returned, so a case states what its final byte brings: E6 97 and
// then `a` gives kBroken at the `a`.
TypedCharacter::Result typeBytes(TypedCharacter& character, std::string_view bytes) {
  TypedCharacter::Result result = TypedCharacter::Result::kIncomplete;
  for (char c : bytes) result = character.add(c);
  return result;
}

TEST_F(TypedCharacterTest, TypedCharactersAreStoredInTheSetupSet) {
  ASSERT_TRUE(startCharsetConversion("SHIFT_JIS", "UTF-8"));
  struct Case {
    const char* name;
    std::string typed;
    TypedCharacter::Result result;
    std::string stored;
  } cases[] = {
      {"ASCII", "a", TypedCharacter::Result::kWhole, "a"},
      {"a wide character", kDayInUtf8, TypedCharacter::Result::kWhole, kDayInSjis},
      {"half of one", kDayInUtf8.substr(0, 2), TypedCharacter::Result::kIncomplete, ""},
      {"one the setup set lacks", "\xF0\x9F\x98\x80", TypedCharacter::Result::kRefused, ""},
      {"no UTF-8", "\xFF", TypedCharacter::Result::kRefused, ""},
      {"cut by ASCII",
       "\xE6\x97"
       "a",
       TypedCharacter::Result::kBroken, ""},
  };
  for (const Case& c : cases) {
    TypedCharacter character;
    EXPECT_EQ(typeBytes(character, c.typed), c.result) << c.name;
    // Stored bytes are compared for whole characters only, so the empty `stored` of the other
    // cases is never looked at.
    if (c.result == TypedCharacter::Result::kWhole) {
      EXPECT_EQ(character.stored(), c.stored) << c.name;
      EXPECT_EQ(character.shown(), c.typed) << c.name;
    }
  }
  ASSERT_TRUE(startCharsetConversion("SHIFT_JIS", "EUC-JP"));
  TypedCharacter fromEuc;
  EXPECT_EQ(typeBytes(fromEuc, "\xC6\xFC"), TypedCharacter::Result::kWhole);
  EXPECT_EQ(fromEuc.stored(), kDayInSjis);
  // The width is measured on the EUC-JP bytes as typed, not on the Shift-JIS ones stored.
  EXPECT_EQ(fromEuc.columns(), 2);
}

}  // namespace
