#pragma once

#include <string_view>

// The terminal's control sequences that the program sends of its own, named once. A template's
// `$C` text and a list's colours are the user's and pass as they stand.
namespace screen {

inline constexpr std::string_view kIntroducer = "\x1B[";  // before a count and a final byte
inline constexpr std::string_view kCursorUp = "\x1B[A";
inline constexpr std::string_view kCursorDown = "\x1B[B";
inline constexpr char kCursorForwardFinal = 'C';  // ESC [ n C
inline constexpr std::string_view kSaveCursor = "\x1B[s";
inline constexpr std::string_view kRestoreCursor = "\x1B[u";
inline constexpr std::string_view kCursorHome = "\x1B[H";
inline constexpr std::string_view kReverse = "\x1B[7m";
inline constexpr std::string_view kAttributesOff = "\x1B[0m";
inline constexpr std::string_view kAttributesOffAndLineEnd = "\x1B[0m\r\n";
inline constexpr std::string_view kEraseBelow = "\x1B[J";
inline constexpr std::string_view kEraseToLineEnd = "\x1B[K";
// Asks where the cursor is; the terminal answers ESC [ row ; column R.
inline constexpr std::string_view kReportCursor = "\x1B[6n";

}  // namespace screen
