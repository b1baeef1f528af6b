/*
 * Renders bytes as readable ASCII, escaping line ends and unprintable values.
 */
#include "support/bytes.h"

#include <cstdio>

std::string printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    // Without the cast, a signed char 0xE9 would format as FFFFFFE9.
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\n') {
      text += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}
