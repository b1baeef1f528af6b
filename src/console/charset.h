#pragma once

#include <cstddef>
#include <string_view>

// The setup's character set (ZOCHARSET: its templates, lists and bodies) against the
// terminal's (the locale's codeset). Without a setup set nothing is converted and bytes pass
// as they are. With one, console text goes from the setup's set to the terminal's, and typed
// answers from the terminal's set into the setup's, so a message is all in one set. ASCII bytes
// stay themselves either way, so escape sequences and control bytes are never touched.

// Converts between `setupSet` and `terminalSet` (iconv names) from now on. False, with nothing
// converted, when iconv cannot, or when the setup's set does not keep every ASCII byte as a
// character of its own (UTF-16 or ISO-2022-JP would turn the console's escapes into text).
bool startCharsetConversion(std::string_view setupSet, std::string_view terminalSet);
void stopCharsetConversion();
// Why startCharsetConversion refused the pair: iconv knows a set not (kUnknown), the setup's set
// itself does not keep ASCII (kAsciiLost), or the terminal's set has no character for the
// setup's byte `lackingByte` below 0x80 (kLocaleLacks: Shift-JIS under the C locale, whose 0x5C
// is a yen sign).
enum class CharsetRefusal { kUnknown, kAsciiLost, kLocaleLacks };
CharsetRefusal charsetRefusal(std::string_view setupSet, std::string_view terminalSet,
                              int& lackingByte);
bool charsetConverts();

// Whether the terminal's set, the locale's codeset as it stands, is UTF-8.
bool terminalTakesUtf8();
// The locale's codeset, after setting the locale's character type from the environment.
std::string_view localeCharacterSet();
// The setup's set (ZOCHARSET's value) against the locale's, when there is one: false when it
// cannot be converted, and nothing is converted then.
bool startSetupCharacterSet(std::string_view setupSet);

// Setup-set text for the screen, into `buffer` of `capacity` bytes: as many whole characters
// of `text` as fit are converted and taken off its front; returns the bytes put. A character
// that does not convert, or that converts to a C1 control (U+0080 to U+009F, which a terminal
// would obey), shows as one replacement (U+FFFD, or "?" on a terminal without it);
// without a conversion the bytes are copied as they are. Four bytes of room per byte of text
// always hold the whole text. E.g.
//   char shown[4 * 80];
//   std::string_view rest = label;
//   std::size_t length = convertForScreen(rest, shown, sizeof shown);
//   console().writeToScreen(std::string_view(shown, length));
std::size_t convertForScreen(std::string_view& text, char* buffer, std::size_t capacity);

// The length of `text` less a character cut short at its end (its first bytes, the rest of it
// missing), as a cut to a number of bytes leaves one: in the setup's set when one is set, else
// in the terminal's. Bytes that can start no character stay, to show as they always do.
std::size_t lengthWithoutCutCharacter(std::string_view text);

// The columns a character in the terminal's set takes on the screen.
int terminalCharacterColumns(std::string_view shown);

// One character typed in the terminal's set, converted into the setup's set: into `out` of
// `capacity` bytes, `put` its length. kIncomplete while more bytes may finish it; kInvalid for
// bytes that are no character the setup's set holds, and for a run still incomplete at the
// longest a character can be.
enum class TypedConversion { kDone, kIncomplete, kInvalid };
TypedConversion convertTypedCharacter(std::string_view typed, char* out, std::size_t capacity,
                                      std::size_t& put);
