#pragma once

#include <cstddef>
#include <string_view>

#include "console/screen_attributes.h"

// The console is standard output. Each write reaches it when the write returns, but while a
// frame is drawn for the user (a question, a menu, a key's echo and what it redraws): then what
// is shown is gathered and written in one piece by flush, which comes before the program waits
// for a key, at the frame's end, before a line to standard error, before the run ends and
// before the process stops (base/pending_output.h), so that each frame reaches the terminal
// whole and nothing changes order. Nothing is held across any other wait (a FIFO's opening, a
// lock, a slow disk), nor lost when the process is killed during one. A failed
// write is fatal, but during the run's end. The console's own lines never leave the display
// attributes on: a line whose text leaves a colour on gets ESC [ 0 m before its line end, so a
// colour never runs on into the lines after it. A template's own text (`$C`) is shown as it
// stands, its colours and all.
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
  // The template's own text, as write does but with no reset added: what it leaves on stays on
  // until the run's last lines on a terminal; `writeLineAsItStands` adds a plain line end.
  void writeAsItStands(std::string_view text);
  void writeLineAsItStands(std::string_view text);
  // For the run's last words: a failure here changes nothing any more. They start with the
  // attributes ended (the template's only on a terminal).
  void writeQuietly(std::string_view text);
  void writeLineQuietly(std::string_view text, std::string_view more = {});
  // ESC [ 0 m when the writes left an attribute on.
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
  // What is gathered, out in one write.
  void flush();
  // From beginFrame to its endFrame the writes are gathered; frames nest, and the outermost
  // end writes what was gathered. A run that ends meanwhile writes it at its end.
  void beginFrame() { ++frameDepth_; }
  void endFrame();

 private:
  void note(std::string_view text, bool own);
  void putOnScreen(std::string_view shown);
  void putTemplateText(std::string_view shown);
  void put(std::string_view shown, bool own);
  void gather(std::string_view shown);
  void send(std::string_view shown);
  void convertAndPut(std::string_view text, void (Console::*putPiece)(std::string_view));
  void writeJoinedLine(std::string_view text, std::string_view more,
                       void (Console::*writePiece)(std::string_view));
  // The line end, after ESC [ 0 m when `text` leaves an attribute on.
  std::string_view lineEndAfter(std::string_view text, std::string_view more = {}) const;
  bool atLineStart_ = true;
  // What every write left on, and what the console's own left on (all but the template's).
  ScreenAttributes attributes_;
  ScreenAttributes ownAttributes_;
  std::size_t column_ = 0;
  std::size_t linesHeld_ = 0;
  // Room for a menu's whole frame on a wide screen; more goes out in several writes.
  static constexpr std::size_t kGatherRoom = 8192;
  char gathered_[kGatherRoom] = {};
  std::size_t gatheredSize_ = 0;
  int frameDepth_ = 0;
};

Console& console();
