#include "console/screen_safe_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "console/terminal.h"
#include "support/fake_terminal.h"

namespace {

std::string shown(std::string_view text, ScreenTextKind kind) {
  return std::string(ScreenSafeText(text, kind).view());
}

TEST(ScreenSafeText, EachKindShowsItsControlBytesAsEscapes) {
  using K = ScreenTextKind;
  struct Case {
    std::string text;
    K kind;
    std::string screen;
  } cases[] = {
      {"plain text", K::kForeign, "plain text"},
      {std::string("\0\x01\x1F", 3), K::kForeign, "^@^A^_"},
      {"\x1B[2J\x1B]0;t\x07", K::kForeign, "^[[2J^[]0;t^G"},
      {"\x1B[8mhid\x1B[0m", K::kForeign, "^[[8mhid^[[0m"},
      {"a\tb\x7F", K::kForeign, "a^Ib^?"},
      {"\r\n\b", K::kForeign, "^M^J^H"},
      // Bytes from 0x80 up are characters of Shift-JIS and UTF-8 text.
      {"\x82\xa0\xe3\x81\x82\xff", K::kForeign, "\x82\xa0\xe3\x81\x82\xff"},
      // The user's own labels and `$C` texts keep their colours, and nothing else.
      {"\x1B[1;33mred\x1B[m", K::kLabel, "\x1B[1;33mred\x1B[m"},
      {"\x1B[2J\x1B[Hx", K::kLabel, "^[[2J^[[Hx"},
      {"\x1B[1;3", K::kLabel, "^[[1;3"},
      {"\x1B[", K::kLabel, "^[["},
      {"\x1B]0;t\x07", K::kLabel, "^[]0;t^G"},
      {"a\tb\x07", K::kLabel, "a^Ib^G"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text, c.kind), c.screen) << c.text;
}

// A UTF-8 screen obeys C1 controls written in UTF-8 (U+009B is CSI): they are shown in the ESC
// form they stand for; a lone byte 0x80 to 0x9F, part of no character there, as the replacement
// mark. Elsewhere bytes from 0x80 up are characters of the setup's own text.
TEST(ScreenSafeText, UtfEightC1ControlsAreEscapesOnAUtfEightScreen) {
  using K = ScreenTextKind;
  static FakeTerminal screen;  // outlives the test: it stays the terminal
  screen.setScreenColumns(80);
  useTerminal(screen);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  struct Case {
    std::string text;
    K kind;
    std::string screen;
  } cases[] = {
      {"a\xC2\x9B"
       "2Jb",
       K::kForeign, "a^[[2Jb"},
      {"\xC2\x9D"
       "0;t\xC2\x9C",
       K::kForeign, "^[]0;t^[\\"},
      {"\xC2\x80\xC2\x9F", K::kLabel, "^[@^[_"},
      {"\xC2\x9B"
       "31m",
       K::kLabel, "^[[31m"},
      {"a\x9B"
       "2Jb\x9D",
       K::kForeign,
       "a\xEF\xBF\xBD"
       "2Jb\xEF\xBF\xBD"},
      {"\x80\x9F", K::kLabel, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // In a whole character they are its bytes; a Shift-JIS pair is no UTF-8 character.
      {"\xE3\x81\x82\xE2\x80\x9D\x82\xA0", K::kForeign, "\xE3\x81\x82\xE2\x80\x9D\xEF\xBF\xBD\xA0"},
      {"\xA0\xFF", K::kLabel, "\xA0\xFF"},
      {"caf\xC3\xA9\xC2\xA0\xC2\xBF", K::kForeign, "caf\xC3\xA9\xC2\xA0\xC2\xBF"},
      {"\xC2", K::kForeign, "\xC2"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text, c.kind), c.screen) << c.text;
  // Standard output a file or a pipe: no terminal obeys them, the bytes pass as they were.
  screen.setScreenColumns(0);
  EXPECT_EQ(shown("a\xC2\x9B"
                  "2J\x9D\x80",
                  K::kForeign),
            "a\xC2\x9B"
            "2J\x9D\x80");
  // A terminal whose size is not set (0 by 0) obeys them all the same.
  screen.setOutputIsTerminal(true);
  EXPECT_EQ(shown("a\x9B"
                  "2J",
                  K::kLabel),
            "a\xEF\xBF\xBD"
            "2J");
  std::setlocale(LC_CTYPE, "C");
  screen.setScreenColumns(80);
  EXPECT_EQ(shown("\x93\xC2\x9B", K::kForeign), "\x93\xC2\x9B");
}

TEST(ScreenSafeText, AWholeTextOfControlBytesFits) {
  std::string escapes(ScreenSafeText::kMaxSource, '\x1B');
  std::string expected;
  for (std::size_t i = 0; i < escapes.size(); ++i) expected += "^[";
  EXPECT_EQ(shown(escapes, ScreenTextKind::kForeign), expected);
  EXPECT_EQ(shown(escapes + "more", ScreenTextKind::kForeign), expected);
}

TEST(ScreenSafeText, ARoomLeavesOutWholePiecesOnly) {
  EXPECT_EQ(std::string(ScreenSafeText("ab\x1B"
                                       "c",
                                       ScreenTextKind::kForeign, 3)
                            .view()),
            "ab");
  EXPECT_EQ(std::string(ScreenSafeText("a\x1B[31mb", ScreenTextKind::kLabel, 5).view()), "a");
  EXPECT_EQ(std::string(ScreenSafeText("a\x1B[31mb", ScreenTextKind::kLabel, 7).view()),
            "a\x1B[31mb");
}

}  // namespace
