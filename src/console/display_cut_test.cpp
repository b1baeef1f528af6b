#include "console/display_cut.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Runs each test in the locale named, and puts the test program's own back afterwards.
class DisplayCutTest : public testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
  static void useLocale(const char* name) {
    ASSERT_NE(std::setlocale(LC_CTYPE, name), nullptr) << name << " is not installed";
  }
};

struct CutCase {
  const char* what;
  std::string text;
  std::size_t columns;
  std::size_t bytes;  // kept
  std::size_t width;  // of the whole text
};

TEST_F(DisplayCutTest, UtfEightIsCutOnCharacterBoundaries) {
  useLocale("C.UTF-8");
  const std::string japanese = "個人あてのメッセージ日本語のラベル";  // 17 wide characters
  std::string twoByte;
  for (int i = 0; i < 40; ++i) twoByte += "é";
  const std::string halfWidth = "ｱｲｳｴｵｶｷｸｹｺｱｲｳｴｵｶｷｸｹｺｱｲｳｴｵｶｷｸｹｺ";  // 30 of three bytes
  const CutCase cases[] = {
      {"ASCII shorter than the room", "Plain note", 29, 10, 10},
      {"ASCII longer than the room", std::string(40, 'a'), 29, 29, 40},
      {"two-byte characters, one column each", twoByte, 29, 29 * 2, 40},
      {"two-byte characters after ASCII", "caf" + twoByte, 29, 3 + 26 * 2, 43},
      {"three-byte characters of one column (half-width katakana)", halfWidth, 29, 29 * 3, 30},
      {"wide characters: a fourteenth fits, a fifteenth would need column 30", japanese, 29, 42,
       34},
      {"a wide character straddling the edge is left out whole", "a" + japanese, 29, 1 + 42, 35},
      {"exactly the room", std::string(29, 'z'), 29, 29, 29},
      {"a combining mark stays with its letter", std::string(28, 'e') + "e\xCC\x81" + "x", 29, 31,
       30},
      {"no room", japanese, 1, 0, 34},
      {"a lone lead byte counts one column", "ab\xE6", 2, 2, 3},
      {"an invalid byte counts one column and is kept whole",
       "\xFF\xFE"
       "abc",
       3, 3, 5},
      {"a sequence cut short at the end", "ab\xE6\x97", 4, 4, 4},
      {"colour sequences take no columns", "\x1B[1;31m" + std::string(29, 'r') + "\x1B[0m", 29,
       7 + 29 + 4, 29},
      {"a colour sequence at the edge is kept whole, never split",
       std::string(26, 'a') + "\x1B[1;31mbcdef", 29, 26 + 7 + 3, 31},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(displayCut(c.text, c.columns), c.bytes);
    EXPECT_EQ(displayWidth(c.text), c.width);
  }
}

// A cut label keeps the escape sequences of what is cut off: the colour it sets and ends still
// ends, so it does not run on into the lines after it.
TEST_F(DisplayCutTest, ACutKeepsTheSequencesOfWhatItCutsOff) {
  useLocale("C.UTF-8");
  const std::string red = "\x1B[31m";
  const std::string off = "\x1B[0m";
  const struct {
    const char* what;
    std::string text;
    std::size_t columns;
    std::string kept;
  } cases[] = {
      {"nothing to cut", red + "red" + off, 29, red + "red" + off},
      {"the closing sequence follows the cut", red + std::string(40, 'r') + off, 29,
       red + std::string(29, 'r') + off},
      {"sequences among the characters cut off", "ab" + red + "cd" + off + "ef" + red, 3,
       "ab" + red + "c" + off + red},
      {"wide characters", "日本" + red + "語" + off, 5, "日本" + red + off},
      {"no room", red + "x" + off, 0, red + off},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    text.resize(cutToScreenColumns(text.data(), text.size(), c.columns));
    EXPECT_EQ(text, c.kept);
  }
}

// Without a multibyte locale every byte is one column: the setup's own bytes pass as they are.
TEST_F(DisplayCutTest, TheCLocaleCountsBytes) {
  useLocale("C");
  const std::string shiftJis = "\x93\xfa\x96\x7b\x8c\xea";  // three characters, six bytes
  EXPECT_EQ(displayCut(shiftJis, 5), 5u);
  EXPECT_EQ(displayWidth(shiftJis), 6u);
  EXPECT_EQ(displayCut("abc", 10), 3u);
}

}  // namespace
