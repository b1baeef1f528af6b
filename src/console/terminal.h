#pragma once

#include "base/file_status.h"

// The program's one door to the keyboard: standard input, and the terminal's modes when it is
// one. One POSIX implementation; a scripted fake serves the unit tests.
class Terminal {
 public:
  static constexpr int kEndOfInput = -1;
  static constexpr int kTimedOut = -2;
  static constexpr int kFailed = -3;   // the read's `failure` tells why
  static constexpr int kResized = -4;  // the window changed size; see forgetResize
  // The terminal hung up (its window closed, the connection dropped): nothing more will come.
  static constexpr int kHungUp = -5;
  // The suspend key (Ctrl-Z) or SIGTSTP during key input: the caller puts the screen in order,
  // then calls stopHere.
  static constexpr int kStopAsked = -6;
  // The process went on after a stop it did not make itself (SIGSTOP): key input is back, the
  // shell has written over the screen, so what waits is drawn again.
  static constexpr int kContinued = -7;
  static constexpr int kWaitForever = -1;

  virtual ~Terminal() = default;
  // The next byte of standard input (0 to 255), or one of the codes above. A noted break ends
  // the run while waiting. A change of the window's size, while waiting or since the last
  // kResized, is reported once as kResized, so that a waiting menu can draw itself anew. On
  // kFailed, `failure` holds the read's error and the system's reason; else it is left alone.
  virtual int readByte(int timeoutMilliseconds, FileStatus& failure) = 0;
  // No echo, no line editing, no signal keys, no CR/LF translation, on a terminal only; the
  // terminal's own mode comes back with endKeyInput or restoreMode. Spans nest: only the
  // outermost end gives the mode back.
  virtual void beginKeyInput() = 0;
  virtual void endKeyInput() = 0;
  virtual void restoreMode() = 0;
  // Puts the terminal back as it was found and stops, as a shell's job stops: the suspend key
  // the process group, as the terminal would; a SIGTSTP from outside this process alone, as
  // its default action would. Returns once continued, with key input as it was before.
  virtual void stopHere() = 0;
  // Standard input is a terminal (not a pipe or a file).
  virtual bool inputIsTerminal() = 0;
  // Standard output is a terminal: what is written there is obeyed by one, whatever its size
  // says (a serial line's is 0 by 0 until it is set).
  virtual bool outputIsTerminal() = 0;
  // The screen width when standard output is a terminal, else 0.
  virtual int screenColumns() = 0;
  // The screen height when standard output is a terminal, else 0.
  virtual int screenRows() = 0;
  // Drops a size change not yet reported: one that came before a drawing that measured anew.
  virtual void forgetResize() = 0;
};

Terminal& terminal();
void useTerminal(Terminal& installed);
