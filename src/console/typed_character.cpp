/*
 * Gathers typed bytes one at a time until they make a character, then sets its stored bytes and
 * width. add() keeps each byte in shown_ and passes on to the converting or the plain path.
 * Neither path empties the character, so the caller clears it before the next one.
 */
#include "console/typed_character.h"

#include "console/display_width.h"

namespace {

bool isAscii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

}  // namespace

void TypedCharacter::clear() {
  shownLength_ = 0;
  storedLength_ = 0;
  columns_ = 0;
}

TypedCharacter::Result TypedCharacter::whole(std::string_view stored) {
  // The copy checks no bound: callers pass shown(), at most 8 bytes, into the 16 of stored_.
  stored.copy(stored_, stored.size());
  storedLength_ = stored.size();
  columns_ = terminalCharacterColumns(shown());
  return Result::kWhole;
}

TypedCharacter::Result TypedCharacter::add(char byte) {
  // The byte is not kept, so pending() still holds only those before it.
  if (shownLength_ > 0 && isAscii(byte)) return Result::kBroken;
  if (shownLength_ == kLongestShown) return Result::kBroken;
  shown_[shownLength_++] = byte;
  if (shownLength_ == 1 && isAscii(byte)) return whole(shown());
  return charsetConverts() ? addConverted(byte) : addUnconverted(byte);
}

// Without a setup set the terminal's bytes are stored as typed, a UTF-8 sequence kept whole.
TypedCharacter::Result TypedCharacter::addUnconverted(char byte) {
  if (shownLength_ == 1) {
    if (utf8SequenceLength(byte) == 1) return whole(shown());
    return Result::kIncomplete;
  }
  if (!isUtf8Continuation(byte)) {
    // Takes the byte out again, as the caller adds it anew after clear().
    --shownLength_;
    return Result::kBroken;
  }
  return shownLength_ == utf8SequenceLength(shown_[0]) ? whole(shown()) : Result::kIncomplete;
}

// The byte is already in shown_, and the whole sequence is converted afresh each time.
TypedCharacter::Result TypedCharacter::addConverted(char) {
  std::size_t put = 0;
  switch (convertTypedCharacter(shown(), stored_, kLongestStored, put)) {
    case TypedConversion::kDone:
      storedLength_ = put;
      columns_ = terminalCharacterColumns(shown());
      return Result::kWhole;
    case TypedConversion::kIncomplete:
      return Result::kIncomplete;
    case TypedConversion::kInvalid:
      break;
  }
  return Result::kRefused;
}
