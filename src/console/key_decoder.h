#pragma once

#include <cstddef>
#include <cstdint>

// One key as an IBM PC console delivers it: a plain byte, or an extended key (its scan code
// comes after a 0).
struct KeyEvent {
  enum class Kind { kNone, kByte, kExtended };
  Kind kind = Kind::kNone;
  std::uint8_t code = 0;
};

namespace scan {
constexpr std::uint8_t kF1 = 0x3B;
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kPageUp = 0x49;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kRight = 0x4D;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kPageDown = 0x51;
constexpr std::uint8_t kInsert = 0x52;
constexpr std::uint8_t kDelete = 0x53;
}  // namespace scan

// Turns terminal key sequences into the keys above, fed one byte at a time. The cursor,
// editing and function keys become extended keys; any other complete escape sequence is
// swallowed whole, so its bytes never count as keys of their own.
class KeyDecoder {
 public:
  void feed(std::uint8_t byte);
  // Nothing followed within the wait: a lone ESC is the Escape key, a partial sequence is lost.
  void timeOut();
  // A sequence is open: the next byte is to be awaited only briefly.
  bool inSequence() const { return state_ != State::kGround; }
  // Takes the next decoded key; false when none is waiting.
  bool next(KeyEvent& key);
  // A keyboard sends Alt and a character as ESC and the character: one key. From a pipe the
  // bytes are all meant, so ESC is a key of its own and the character after it another.
  void takeAltKeys(bool fromKeyboard) { altKeys_ = fromKeyboard; }

 private:
  enum class State { kGround, kEscape, kControlSequence, kSingleShift, kLinuxFunction };

  void emit(KeyEvent::Kind kind, std::uint8_t code);
  void finishControlSequence(std::uint8_t final);
  void feedControlSequence(std::uint8_t byte);

  State state_ = State::kGround;
  bool altKeys_ = true;
  // The first number of the sequence's parameters, and whether one was there at all.
  int firstParameter_ = 0;
  bool inFirstParameter_ = true;
  std::size_t sequenceLength_ = 0;
  KeyEvent queue_[4];
  std::size_t queued_ = 0;
  std::size_t taken_ = 0;
};
