#include "console/screen_attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScreenAttributes, AnSgrLeavesThemOnUnlessItEndsInAReset) {
  struct Case {
    std::string shown;
    bool on;
  } cases[] = {
      {"plain text", false},
      {"\x1B[32mgreen", true},
      {"\x1B[32mgreen\x1B[0m", false},
      {"\x1B[1mbold\x1B[m", false},
      {"\x1B[1;0m", false},
      {"\x1B[0;1m", true},
      {"\x1B[00m", false},
      // The numbers of an indexed or direct colour are no resets.
      {"\x1B[38;5;0m", true},
      {"\x1B[48;2;0;0;0m", true},
      {"\x1B[38;5;0;0m", false},
      // Other sequences change nothing.
      {"\x1B[2J\x1B[H\x1B[K", false},
      {"\x1B[7m\x1B[2J", true},
      // A cursor restore brings back what was on when it was saved.
      {"\x1B[s\x1B[32mx\x1B[u", false},
      {"\x1B[1m\x1B[s\x1B[0m\x1B[u", true},
      {"\x1B"
       "7\x1B[31m\x1B"
       "8",
       false},
      {"\x1B[31m\x1B"
       "c",
       false},
      {"\x1B[31", false},
  };
  for (const Case& c : cases) EXPECT_EQ(leavesAttributesOn(c.shown), c.on) << c.shown;
}

TEST(ScreenAttributes, TheyAreFollowedAcrossPieces) {
  ScreenAttributes attributes;
  attributes.follow("\x1B[4");
  attributes.follow("1mred");
  EXPECT_FALSE(attributes.on());  // a sequence is not followed across a split
  attributes.follow("\x1B[41mred");
  EXPECT_TRUE(attributes.on());
  attributes.follow("more text");
  EXPECT_TRUE(attributes.on());
  attributes.follow("\x1B[m");
  EXPECT_FALSE(attributes.on());
}

}  // namespace
