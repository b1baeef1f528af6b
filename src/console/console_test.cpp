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

// The template's own text keeps its colours: no line end resets them, and the run's last words
// do only on a terminal, where they would colour the shell's lines after the run.
TEST_F(ConsoleTest, TheTemplatesColoursStandAsTheyAre) {
  struct Case {
    int columns;
    bool terminal;
  } cases[] = {{0, false}, {80, true}, {0, true}};  // 0 by 0: a serial line not yet set
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    SCOPED_TRACE(c.terminal);
    keys_.setScreenColumns(c.columns);
    keys_.setOutputIsTerminal(c.terminal);
    console() = Console();
    files_.standardOutput().clear();
    console().writeLineAsItStands("\x1B[33m");
    console().write("To     :");
    console().writeLineEnd();
    console().writeLine("next");
    console().writeLineQuietly("Zorek Done");
    EXPECT_EQ(shown(), std::string("\x1B[33m\r\nTo     :\r\nnext\r\n") +
                           (c.terminal ? "\x1B[0m" : "") + "Zorek Done\r\n");
  }
}

// In a frame drawn for the user the console's writes reach standard output in one piece at a
// flush, or at the frame's end, in order; outside one each write goes out as it returns, so
// nothing is held back while the run waits on something other than a key.
TEST_F(ConsoleTest, WritesAreGatheredOnlyInAFrame) {
  std::size_t before = files_.standardOutputWrites();
  console().writeLine("banner");
  EXPECT_EQ(files_.standardOutputWrites(), before + 1);
  EXPECT_EQ(shown(), "banner\r\n");
  files_.standardOutput().clear();
  before = files_.standardOutputWrites();
  console().beginFrame();
  console().write("one ");
  console().beginFrame();
  console().writeToScreen("\x1B[A");
  console().endFrame();
  console().writeLine("two");
  EXPECT_EQ(files_.standardOutputWrites(), before);
  console().flush();
  EXPECT_EQ(files_.standardOutputWrites(), before + 1);
  console().write("three");
  console().endFrame();
  EXPECT_EQ(files_.standardOutputWrites(), before + 2);
  EXPECT_EQ(shown(), "one \x1B[Atwo\r\nthree");
  console().write("four");
  EXPECT_EQ(files_.standardOutputWrites(), before + 3);
  // More than the room goes out in several writes, nothing lost or out of order.
  files_.standardOutput().clear();
  std::string big(20000, 'x');
  console().beginFrame();
  console().write("a");
  console().write(big);
  console().write("b");
  console().endFrame();
  EXPECT_EQ(shown(), "a" + big + "b");
}

}  // namespace
