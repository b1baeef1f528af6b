/*
 * Builds the escape sequences expected around a menu label and for cursor moves, where a count of
 * zero or less gives empty text.
 */
#include "support/menu_screen.h"

std::string highlighted(const std::string& label) {
  return "\x1B[s\x1B[7m" + label + "\x1B[0m\x1B[u";
}

std::string normal(const std::string& label) {
  return "\x1B[s\x1B[0m" + label + "\x1B[u";
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string up(int lines) {
  return repeated("\x1B[A", lines);
}

std::string down(int lines) {
  return repeated("\x1B[B", lines);
}
