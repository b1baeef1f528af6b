#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"

namespace {

using ConsoleTest = FakeRunTest;

// A colour that a line leaves on ends before its line end, so that it never runs on into the
// lines below (nor into the shell's after the run).
TEST_F(ConsoleTest, NoLineEndCarriesAColour) {
  console().writeLine("\x1B[32mgreen");
  console().writeLine("\x1B[32mgreen\x1B[0m and plain");
  console().write("\x1B[1mbold, then");
  console().writeLineEnd();
  console().writeLine("plain");
  EXPECT_EQ(shown(),
            "\x1B[32mgreen\x1B[0m\r\n"
            "\x1B[32mgreen\x1B[0m and plain\r\n"
            "\x1B[1mbold, then\x1B[0m\r\n"
            "plain\r\n");
  EXPECT_FALSE(console().attributesOn());
}

TEST_F(ConsoleTest, TheLastWordsStartWithTheColourEnded) {
  console().writeToScreen("\x1B[7mrow");
  EXPECT_TRUE(console().attributesOn());
  console().writeLineQuietly("Zorek Done");
  EXPECT_EQ(shown(), "\x1B[7mrow\x1B[0mZorek Done\r\n");
  files_.standardOutput().clear();
  console().endAttributesQuietly();
  EXPECT_EQ(shown(), "");
  console().endAttributesQuietly(true);
  EXPECT_EQ(shown(), "\x1B[0m");
}

}  // namespace
