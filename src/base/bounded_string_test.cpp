/*
 * Pins how bounded strings cut, join and compare, and the plain decimal text NumberText gives.
 */
#include "base/bounded_string.h"

#include <gtest/gtest.h>

#include <string>

#include "base/number_text.h"

TEST(BoundedString, StoringKeepsTheFirstBytesThatFit) {
  BoundedString<4> text;
  text.assign("ABCDEF");
  EXPECT_EQ(text.view(), "ABCD");
  text.assign("");
  EXPECT_TRUE(text.empty());
  // The explicit length carries the NUL into the view; built from the bare literal, it would end
  // after "a" with size 1.
  text.assign(std::string_view("a\0b", 3));
  EXPECT_EQ(text.size(), 3u);
}

TEST(BoundedString, JoiningCutsTo255KeepingTheLeftPartWhole) {
  std::string left(250, 'L');
  BoundedString<255> joined;
  joined.assign(left);
  // 250 bytes leave room for 5, so the first five of these ten digits are kept.
  joined.append("0123456789");
  EXPECT_EQ(joined.size(), 255u);
  EXPECT_EQ(joined.view().substr(250), "01234");
}

TEST(BoundedString, EqualityCountsLengthAndLetterCase) {
  BoundedString<255> text;
  text.assign("?");
  EXPECT_TRUE(text.equals("?"));
  EXPECT_FALSE(text.equals("??"));
  text.assign("abc");
  EXPECT_FALSE(text.equals("ABC"));
}

TEST(NumberText, WritesSignAndDigitsWithoutPadding) {
  struct Case {
    long long value;
    const char* text;
  } cases[] = {{-1, "-1"}, {0, "0"}, {42, "42"}, {-32768, "-32768"}, {9999, "9999"}};
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value).view(), c.text) << c.value;
}
