#include "console/console.h"

#include <cstring>

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/run_end.h"
#include "console/charset.h"
#include "console/display_width.h"
#include "console/screen_codes.h"
#include "console/terminal.h"

Console& console() {
  static Console theConsole;
  return theConsole;
}

void Console::note(std::string_view text, bool own) {
  if (text.empty()) return;
  atLineStart_ = text.back() == '\n';
  column_ = columnAfter(column_, text);
  attributes_.follow(text);
  if (own) ownAttributes_.follow(text);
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
  put(text, true);
}

void Console::putTemplateText(std::string_view text) {
  put(text, false);
}

// Outside a frame, and during the run's end (which may wait on a disk), at once; then the
// column and the line start are noted only once the text is out, so that a run ended by a
// failed or broken-off write knows where the screen's cursor really is.
void Console::put(std::string_view text, bool own) {
  if (frameDepth_ > 0 && !runEnding()) {
    note(text, own);
    gather(text);
    return;
  }
  flush();
  if (!text.empty()) send(text);
  note(text, own);
}

void Console::gather(std::string_view text) {
  if (text.empty()) return;
  if (gatheredSize_ + text.size() > kGatherRoom) flush();
  if (text.size() > kGatherRoom) {
    send(text);
    return;
  }
  std::memcpy(gathered_ + gatheredSize_, text.data(), text.size());
  gatheredSize_ += text.size();
}

void Console::flush() {
  if (gatheredSize_ == 0) return;
  std::size_t size = gatheredSize_;
  gatheredSize_ = 0;
  send(std::string_view(gathered_, size));
}

void Console::endFrame() {
  if (frameDepth_ > 0 && --frameDepth_ > 0) return;
  flush();
}

// Once the run ends, a console that fails changes nothing any more.
void Console::send(std::string_view text) {
  std::size_t put = 0;
  FileStatus error = fileSystem().write(FileSystem::kStandardOutput, text.data(), text.size(), put);
  if (runEnding()) return;
  if (error != dos::kOk)
    fatalFileError("standard output", error, Place{module::kConsoleOut, site::kWrite});
}

void Console::writeChar(char c) {
  write(std::string_view(&c, 1));
}

void Console::writeAsItStands(std::string_view text) {
  convertAndPut(text, &Console::putTemplateText);
}

void Console::writeLineAsItStands(std::string_view text) {
  writeAsItStands(text);
  putOnScreen("\r\n");
}

std::string_view Console::lineEndAfter(std::string_view text, std::string_view more) const {
  ScreenAttributes after = ownAttributes_;
  after.follow(text);
  after.follow(more);
  return after.on() ? screen::kAttributesOffAndLineEnd : std::string_view("\r\n");
}

void Console::writeLineEnd() {
  write(lineEndAfter({}));
}

// The cursor does not move: a line start stays one.
void Console::endAttributes() {
  if (!attributes_.on()) return;
  bool lineStart = atLineStart_;
  putOnScreen(screen::kAttributesOff);
  ownAttributes_.clear();
  atLineStart_ = lineStart;
}

// The template's colours are the user's: off a terminal they stay as they were written.
void Console::endAttributesQuietly(bool unknown) {
  bool templateOn = attributes_.on() && terminal().outputIsTerminal();
  if (!ownAttributes_.on() && !templateOn && !unknown) return;
  bool lineStart = atLineStart_;
  putOnScreen(screen::kAttributesOff);
  ownAttributes_.clear();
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
  convertAndPut(text, &Console::putOnScreen);
}

void Console::writeLineQuietly(std::string_view text, std::string_view more) {
  endAttributesQuietly();
  writeJoinedLine(text, more, &Console::writeQuietly);
}

void Console::releaseCursor() {
  if (linesHeld_ == 0) return;
  for (; linesHeld_ > 0; --linesHeld_) writeQuietly(screen::kCursorDown);
  atLineStart_ = true;
  column_ = 0;
}
