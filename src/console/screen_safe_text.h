#pragma once

#include <cstddef>
#include <string_view>

// Text from a side file made safe to show on a terminal: a control byte is shown as a visible
// caret escape (ESC as ^[, DEL as ^?), so no sequence in a file can clear the screen, retitle
// the window, hide text or move the cursor. What is written to the message is never changed;
// only what the screen receives. (A `$C` text is the template's own, sent as it stands.) The C1
// controls that a UTF-8 terminal would obey are escaped only when standard output is one.
enum class ScreenTextKind {
  // Text that came from outside (the hand-off file's To and Subject): every control byte is
  // shown as an escape.
  kForeign,
  // A menu label from the user's own list files: a colour sequence (SGR, ESC [ digits and ;
  // ending in m) passes, as old setups colour their labels with it.
  kLabel,
};

class ScreenSafeText {
 public:
  // At most kMaxSource bytes of `text` are taken; a longer text is cut there.
  static constexpr std::size_t kMaxSource = 255;

  ScreenSafeText() = default;
  // At most `room` bytes are shown: a piece (a byte, its escape, a colour sequence) that would
  // pass it is left out with all after it.
  ScreenSafeText(std::string_view text, ScreenTextKind kind, std::size_t room = kRoom);
  std::string_view view() const { return std::string_view(bytes_, size_); }

 private:
  // Every byte of the text takes at most three places (a replacement mark in UTF-8).
  static constexpr std::size_t kRoom = 3 * kMaxSource;
  char bytes_[kRoom];
  std::size_t size_ = 0;
};
