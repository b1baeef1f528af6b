#include "console/console.h"

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/run_end.h"
#include "console/charset.h"
#include "console/display_width.h"

Console& console() {
  static Console theConsole;
  return theConsole;
}

void Console::note(std::string_view text) {
  if (text.empty()) return;
  atLineStart_ = text.back() == '\n';
  column_ = columnAfter(column_, text);
}

// Converted a piece at a time into a buffer of its own, each piece whole characters.
void Console::convertAndPut(std::string_view text, void (Console::*putPiece)(std::string_view)) {
  if (!charsetConverts()) {
    (this->*putPiece)(text);
    return;
  }
  char shown[1024];
  while (!text.empty()) {
    std::size_t length = convertForScreen(text, shown, sizeof shown);
    (this->*putPiece)(std::string_view(shown, length));
  }
}

void Console::write(std::string_view text) {
  convertAndPut(text, &Console::putOnScreen);
}

void Console::writeToScreen(std::string_view shown) {
  putOnScreen(shown);
}

void Console::putOnScreen(std::string_view text) {
  if (text.empty()) return;
  std::size_t put = 0;
  FileStatus error = fileSystem().write(FileSystem::kStandardOutput, text.data(), text.size(), put);
  if (error == dos::kOk && put < text.size()) error = dos::kDiskFull;
  note(text.substr(0, put));
  if (error != dos::kOk)
    fatalFileError("standard output", error, Place{module::kConsoleOut, site::kWrite});
}

void Console::writeChar(char c) {
  write(std::string_view(&c, 1));
}

void Console::writeLineEnd() {
  write("\r\n");
}

// One line in one piece when it fits the buffer, else piece by piece through `writePiece`.
void Console::writeJoinedLine(std::string_view text, std::string_view more,
                              void (Console::*writePiece)(std::string_view)) {
  char line[1024];
  std::size_t length = text.size() + more.size() + 2;
  if (length > sizeof line) {
    (this->*writePiece)(text);
    (this->*writePiece)(more);
    (this->*writePiece)("\r\n");
    return;
  }
  text.copy(line, text.size());
  more.copy(line + text.size(), more.size());
  line[length - 2] = '\r';
  line[length - 1] = '\n';
  (this->*writePiece)(std::string_view(line, length));
}

void Console::writeLine(std::string_view text, std::string_view more) {
  writeJoinedLine(text, more, &Console::write);
}

void Console::writeQuietly(std::string_view text) {
  convertAndPut(text, &Console::putOnScreenQuietly);
}

void Console::putOnScreenQuietly(std::string_view text) {
  std::size_t put = 0;
  if (fileSystem().write(FileSystem::kStandardOutput, text.data(), text.size(), put) == dos::kOk) {
    note(text.substr(0, put));
  }
}

void Console::writeLineQuietly(std::string_view text, std::string_view more) {
  writeJoinedLine(text, more, &Console::writeQuietly);
}

void Console::releaseCursor() {
  if (linesHeld_ == 0) return;
  for (; linesHeld_ > 0; --linesHeld_) writeQuietly("\x1B[B");
  atLineStart_ = true;
  column_ = 0;
}
