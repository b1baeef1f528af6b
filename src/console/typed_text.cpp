/*
 * Turns an answer given in advance into the bytes the answer line would store. storeAsTyped checks
 * each byte for a control, then storeByte gathers it into one TypedCharacter and appends each
 * finished character to `stored`. The first refusal ends the work and leaves earlier characters in
 * `stored`, so it is an answer only on kStored.
 */
#include "console/typed_text.h"

#include "console/typed_character.h"

namespace {

constexpr char kTab = '\t';
constexpr unsigned char kDelete = 0x7F;

using Stored = AnswerText;

bool fits(const Stored& stored, std::string_view piece) {
  return stored.size() + piece.size() <= Stored::kCapacity;
}

// The bytes begun as a character when something else comes: on their own, as the line takes
// them, or refused.
TypedText settlePending(const TypedCharacter& character, Stored& stored) {
  if (character.empty()) return TypedText::kStored;
  if (!TypedCharacter::brokenBytesPass()) return TypedText::kNotInSetupSet;
  if (!fits(stored, character.pending())) return TypedText::kTooLong;
  stored.append(character.pending());
  return TypedText::kStored;
}

TypedText storeByte(char c, TypedCharacter& character, Stored& stored) {
  // Runs at most twice: a byte added to a cleared character is never kBroken. Without a setup set,
  // E6 and then `a` stores E6 alone, clears, and takes `a` on the second pass.
  for (;;) {
    switch (character.add(c)) {
      case TypedCharacter::Result::kIncomplete:
        return TypedText::kStored;
      case TypedCharacter::Result::kWhole:
        // The stored form counts, not the typed one: a character typed as three UTF-8 bytes may
        // take two in Shift-JIS.
        if (!fits(stored, character.stored())) return TypedText::kTooLong;
        stored.append(character.stored());
        character.clear();
        return TypedText::kStored;
      case TypedCharacter::Result::kRefused:
        return TypedText::kNotInSetupSet;
      case TypedCharacter::Result::kBroken: {
        TypedText settled = settlePending(character, stored);
        character.clear();
        if (settled != TypedText::kStored) return settled;
        break;  // and the byte again, as the start of a character
      }
    }
  }
}

}  // namespace

bool isRefusedControl(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != kTab) || byte == kDelete;
}

TypedText storeAsTyped(std::string_view typed, Stored& stored) {
  stored.clear();
  TypedCharacter character;
  for (char c : typed) {
    if (isRefusedControl(c)) return TypedText::kControl;
    TypedText step = storeByte(c, character, stored);
    if (step != TypedText::kStored) return step;
  }
  // A character cut short by the end is still pending here: its bytes are stored without a setup
  // set, refused with one.
  return settlePending(character, stored);
}
