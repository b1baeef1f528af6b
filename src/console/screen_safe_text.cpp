#include "console/screen_safe_text.h"

#include "console/charset.h"
#include "console/display_width.h"
#include "console/terminal.h"

namespace {

constexpr char kEscape = 0x1B;
constexpr char kDelete = 0x7F;

bool isControl(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte < 0x20 || c == kDelete;
}

// The length of the colour sequence at the start of `text` (ESC [ digits and ; then m), or 0.
std::size_t colourSequenceLength(std::string_view text) {
  if (text.size() < 3 || text[0] != kEscape || text[1] != '[') return 0;
  for (std::size_t at = 2; at < text.size(); ++at) {
    char c = text[at];
    if (c == 'm') return at + 1;
    if ((c < '0' || c > '9') && c != ';') return 0;
  }
  return 0;
}

// A C1 control in UTF-8 (U+0080 to U+009F) that reaches a UTF-8 terminal as it is: terminals
// take U+009B as CSI and U+009D as OSC, the same as ESC [ and ESC ].
bool startsUtf8C1(std::string_view text) {
  if (text.size() < 2 || text[0] != '\xC2') return false;
  auto second = static_cast<unsigned char>(text[1]);
  return second >= 0x80 && second < 0xA0;
}

// A byte 0x80 to 0x9F alone: a terminal that takes 8-bit controls would obey it as the C1
// control it is in ISO 6429 (0x9B as CSI). On a UTF-8 screen it is part of no character.
bool isEightBitControl(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 && byte < 0xA0;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

ScreenSafeText::ScreenSafeText(std::string_view text, ScreenTextKind kind, std::size_t room) {
  if (text.size() > kMaxSource) text = text.substr(0, kMaxSource);
  if (room > sizeof bytes_) room = sizeof bytes_;
  // Converted text has its C1 controls replaced by the conversion; bytes that pass as they are
  // are taken care of here, when a terminal is there to obey them: a file or a pipe gets the
  // bytes as they were.
  bool reachesUtf8Terminal =
      !charsetConverts() && terminalTakesUtf8() && terminal().outputIsTerminal();
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    std::size_t colour =
        kind == ScreenTextKind::kForeign ? 0 : colourSequenceLength(text.substr(at));
    char escape[3] = {'^', c == kDelete ? '?' : static_cast<char>(c + 0x40)};
    std::string_view piece;
    std::size_t sequence = 1;
    char32_t point = 0;
    bool whole = reachesUtf8Terminal && static_cast<unsigned char>(c) >= 0x80 &&
                 decodeUtf8(text.substr(at), sequence, point);
    if (reachesUtf8Terminal && startsUtf8C1(text.substr(at))) {
      // Shown as the ESC form it stands for: U+009B as ^[[.
      escape[1] = '[';
      escape[2] = static_cast<char>(text[at + 1] - 0x40);
      piece = std::string_view(escape, 3);
      ++at;
    } else if (whole) {
      piece = text.substr(at, sequence);
      at += sequence - 1;
    } else if (reachesUtf8Terminal && isEightBitControl(c)) {
      piece = kReplacement;
    } else if (colour > 0) {
      piece = text.substr(at, colour);
      at += colour - 1;
    } else if (!isControl(c)) {
      piece = text.substr(at, 1);
    } else {
      piece = std::string_view(escape, 2);
    }
    if (size_ + piece.size() > room) return;
    piece.copy(bytes_ + size_, piece.size());
    size_ += piece.size();
  }
}
