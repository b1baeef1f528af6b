#include "console/key_decoder.h"

namespace {

constexpr std::uint8_t kEscape = 0x1B;
// Longer sequences are not keys; the rest of one is swallowed until its final byte.
constexpr std::size_t kLongestSequence = 32;

// The scan code of "ESC [ n ~", 0 when n is no key of the PC keyboard.
std::uint8_t scanOfTildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPageUp;
    case 6:
      return scan::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<std::uint8_t>(scan::kF1 + (number - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<std::uint8_t>(scan::kF1 + 5 + (number - 17));
    default:
      return 0;
  }
}

// The scan code of a sequence ending in a letter (after "ESC [" or "ESC O"), 0 when none.
std::uint8_t scanOfLetterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint8_t>(scan::kF1 + (final - 'P'));
    default:
      return 0;
  }
}

// A numeric pad in application mode sends "ESC O" and a letter; the key is what the pad shows,
// so its 2 and 8 still move a menu. 0 when the letter is no pad key.
std::uint8_t keyOfApplicationKeypad(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<std::uint8_t>('0' + (final - 'p'));
  switch (final) {
    case 'M':
      return '\r';
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    default:
      return 0;
  }
}

}  // namespace

void KeyDecoder::emit(KeyEvent::Kind kind, std::uint8_t code) {
  if (queued_ == sizeof queue_ / sizeof queue_[0]) return;
  queue_[queued_++] = KeyEvent{kind, code};
}

bool KeyDecoder::next(KeyEvent& key) {
  if (taken_ == queued_) {
    taken_ = queued_ = 0;
    return false;
  }
  key = queue_[taken_++];
  return true;
}

void KeyDecoder::timeOut() {
  if (state_ == State::kEscape) emit(KeyEvent::Kind::kByte, kEscape);
  state_ = State::kGround;
}

void KeyDecoder::finishControlSequence(std::uint8_t final) {
  std::uint8_t code = 0;
  if (final == '~') {
    code = scanOfTildeKey(firstParameter_);
  } else if (final != 'P' && final != 'Q' && final != 'R' && final != 'S') {
    // F1 to F4 come as "ESC O P" to "ESC O S"; "ESC [ P" is no key.
    code = scanOfLetterKey(final);
  }
  if (code != 0) emit(KeyEvent::Kind::kExtended, code);
  state_ = State::kGround;
}

void KeyDecoder::feedControlSequence(std::uint8_t byte) {
  ++sequenceLength_;
  if (byte >= 0x40 && byte <= 0x7E) {
    if (sequenceLength_ == 1 && byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A..E
      state_ = State::kLinuxFunction;
      return;
    }
    finishControlSequence(byte);
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {
    if (byte >= '0' && byte <= '9' && inFirstParameter_) {
      if (firstParameter_ < 1000) firstParameter_ = firstParameter_ * 10 + (byte - '0');
    } else {
      inFirstParameter_ = false;
    }
    if (sequenceLength_ > kLongestSequence) firstParameter_ = 0;
    return;
  }
  // A control byte cannot be part of the sequence: the sequence is dropped, the byte kept.
  state_ = State::kGround;
  feed(byte);
}

void KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      if (byte == kEscape) {
        state_ = State::kEscape;
      } else {
        emit(KeyEvent::Kind::kByte, byte);
      }
      return;
    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::kControlSequence : State::kSingleShift;
        firstParameter_ = 0;
        inFirstParameter_ = true;
        sequenceLength_ = 0;
      } else if (byte == kEscape) {
        emit(KeyEvent::Kind::kByte, kEscape);  // the first was a key of its own
      } else if (byte < 0x20 || byte == 0x7F || !altKeys_) {
        emit(KeyEvent::Kind::kByte, kEscape);
        state_ = State::kGround;
        feed(byte);
      } else {
        // Alt with a key: one key, which comes out as the Escape key so that it is refused
        // like one; the character is not typed.
        emit(KeyEvent::Kind::kByte, kEscape);
        state_ = State::kGround;
      }
      return;
    case State::kSingleShift: {
      state_ = State::kGround;
      std::uint8_t code = scanOfLetterKey(byte);
      std::uint8_t padKey = keyOfApplicationKeypad(byte);
      if (code != 0) {
        emit(KeyEvent::Kind::kExtended, code);
      } else if (padKey != 0) {
        emit(KeyEvent::Kind::kByte, padKey);
      } else if (byte < 0x20) {
        feed(byte);
      }
      return;
    }
    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        emit(KeyEvent::Kind::kExtended, static_cast<std::uint8_t>(scan::kF1 + (byte - 'A')));
      }
      return;
    case State::kControlSequence:
      feedControlSequence(byte);
      return;
  }
}
