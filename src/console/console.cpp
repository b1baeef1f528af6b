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
  attributes_.follow(text);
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

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEndedLineEnd = "\x1B[0m\r\n";
constexpr std::string_view kAttributesOff = "\x1B[0m";
}  // namespace

std::string_view Console::lineEndAfter(std::string_view text, std::string_view more) const {
  ScreenAttributes after = attributes_;
  after.follow(text);
  after.follow(more);
  return after.on() ? kEndedLineEnd : kLineEnd;
}

void Console::writeLineEnd() {
  write(lineEndAfter({}));
}

// The cursor does not move: a line start stays one.
void Console::endAttributes() {
  if (!attributes_.on()) return;
  bool lineStart = atLineStart_;
  putOnScreen(kAttributesOff);
  atLineStart_ = lineStart;
}

void Console::endAttributesQuietly(bool unknown) {
  if (!attributes_.on() && !unknown) return;
  bool lineStart = atLineStart_;
  putOnScreenQuietly(kAttributesOff);
  atLineStart_ = lineStart;
}

// One line in one piece when it fits the buffer, else piece by piece through `writePiece`.
void Console::writeJoinedLine(std::string_view text, std::string_view more,
                              void (Console::*writePiece)(std::string_view)) {
  char line[1024];
  std::string_view end = lineEndAfter(text, more);
  std::size_t length = text.size() + more.size() + end.size();
  if (length > sizeof line) {
    (this->*writePiece)(text);
    (this->*writePiece)(more);
    (this->*writePiece)(end);
    return;
  }
  text.copy(line, text.size());
  more.copy(line + text.size(), more.size());
  end.copy(line + text.size() + more.size(), end.size());
  (this->*writePiece)(std::string_view(line, length));
}

void Console::writeLine(std::string_view text, std::string_view more) {
  writeJoinedLine(text, more, &Console::write);
}

void Console::writeQuietly(std::string_view text) {
  endAttributesQuietly();
  convertAndPut(text, &Console::putOnScreenQuietly);
}

void Console::putOnScreenQuietly(std::string_view text) {
  std::size_t put = 0;
  if (fileSystem().write(FileSystem::kStandardOutput, text.data(), text.size(), put) == dos::kOk) {
    note(text.substr(0, put));
  }
}

void Console::writeLineQuietly(std::string_view text, std::string_view more) {
  endAttributesQuietly();
  writeJoinedLine(text, more, &Console::writeQuietly);
}

void Console::releaseCursor() {
  if (linesHeld_ == 0) return;
  for (; linesHeld_ > 0; --linesHeld_) writeQuietly("\x1B[B");
  atLineStart_ = true;
  column_ = 0;
}
