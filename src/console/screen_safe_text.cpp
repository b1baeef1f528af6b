#include "console/screen_safe_text.h"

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

bool passesAsIs(char c, ScreenTextKind kind) {
  return kind == ScreenTextKind::kConsoleText && (c == '\t' || c == '\a');
}

}  // namespace

ScreenSafeText::ScreenSafeText(std::string_view text, ScreenTextKind kind, std::size_t room) {
  if (text.size() > kMaxSource) text = text.substr(0, kMaxSource);
  // Every byte of the text takes at most two places, so the buffer always has room.
  if (room > sizeof bytes_) room = sizeof bytes_;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    std::size_t colour =
        kind == ScreenTextKind::kForeign ? 0 : colourSequenceLength(text.substr(at));
    char escape[2] = {'^', c == kDelete ? '?' : static_cast<char>(c + 0x40)};
    std::string_view piece;
    if (colour > 0) {
      piece = text.substr(at, colour);
      at += colour - 1;
    } else if (!isControl(c) || passesAsIs(c, kind)) {
      piece = text.substr(at, 1);
    } else {
      piece = std::string_view(escape, 2);
    }
    if (size_ + piece.size() > room) return;
    piece.copy(bytes_ + size_, piece.size());
    size_ += piece.size();
  }
}
