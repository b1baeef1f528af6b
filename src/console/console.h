#pragma once

#include <cstddef>
#include <string_view>

#include "console/screen_attributes.h"

// The console is standard output. Every write reaches it before the call returns, so a question
// is on the screen before its answer is read. A failed write is fatal. No line end leaves the
// display attributes on: a line whose text leaves a colour on gets ESC [ 0 m before its line end,
// so a colour never runs on into the lines after it (nor into the shell's, after the run).
class Console {
 public:
  // Text in the setup's character set, shown in the terminal's (console/charset.h).
  void write(std::string_view text);
  // Bytes already in the terminal's set: typed characters echoed, cursor movement.
  void writeToScreen(std::string_view shown);
  void writeChar(char c);
  void writeLineEnd();
  // The texts one after the other, then a line end, in one piece.
  void writeLine(std::string_view text, std::string_view more = {});
  // For the run's last words: a failure here changes nothing any more. They start with the
  // attributes ended.
  void writeQuietly(std::string_view text);
  void writeLineQuietly(std::string_view text, std::string_view more = {});
  // ESC [ 0 m when the console's own writes left an attribute on.
  void endAttributes();
  // The same for the run's last words; `unknown`: something else wrote to the screen too (the
  // message itself), so they are reset whatever the console knows.
  void endAttributesQuietly(bool unknown = false);
  bool attributesOn() const { return attributes_.on(); }
  bool atLineStart() const { return atLineStart_; }
  // The cursor's column as far as the console's own writes tell (escape sequences take none).
  std::size_t column() const { return column_; }
  // A menu keeps the cursor at the start of a row, `lines` above the line below its list; a run
  // that ends meanwhile first moves there, so its last lines do not overwrite the labels.
  void holdCursorAbove(std::size_t lines) { linesHeld_ = lines; }
  void releaseCursor();

 private:
  void note(std::string_view text);
  void putOnScreen(std::string_view shown);
  void putOnScreenQuietly(std::string_view shown);
  void convertAndPut(std::string_view text, void (Console::*putPiece)(std::string_view));
  void writeJoinedLine(std::string_view text, std::string_view more,
                       void (Console::*writePiece)(std::string_view));
  // The line end, after ESC [ 0 m when `text` leaves an attribute on.
  std::string_view lineEndAfter(std::string_view text, std::string_view more = {}) const;
  bool atLineStart_ = true;
  ScreenAttributes attributes_;
  std::size_t column_ = 0;
  std::size_t linesHeld_ = 0;
};

Console& console();
