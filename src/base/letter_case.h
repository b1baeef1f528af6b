#pragma once

#include <string_view>

// Only the bytes a to z change; bytes from 0x80 up are left alone, so double-byte text survives.
constexpr char upperCaseByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline bool equalIgnoringLetterCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperCaseByte(a[i]) != upperCaseByte(b[i])) return false;
  }
  return true;
}
