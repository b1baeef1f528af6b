#pragma once

#include <termios.h>

#include "console/terminal.h"

class PosixTerminal final : public Terminal {
 public:
  int readByte(int timeoutMilliseconds, FileStatus& failure) override;
  void beginKeyInput() override;
  void endKeyInput() override;
  void restoreMode() override;
  void stopHere() override;
  bool inputIsTerminal() override;
  bool outputIsTerminal() override;
  int screenColumns() override;
  int screenRows() override;
  void forgetResize() override;
  // SIGINT, SIGTERM and SIGHUP note a break.
  void installBreakHandlers();
  // SIGWINCH notes a size change, which a waiting read reports as kResized.
  void installResizeHandler();
  // Job control: SIGTSTP during key input is noted, for the read to stop the run with its
  // screen in order (kStopAsked); at any other time the process stops at once. SIGCONT is
  // noted, for the read to set key input again. SIGQUIT puts the terminal back first, then
  // takes its default action.
  void installJobControlHandlers();

 private:
  bool modeSaved_ = false;
  bool rawActive_ = false;
  void setKeyMode();
  bool suspendKey(int byte) const;
  // The stop asked came as SIGTSTP from outside, not as the suspend key.
  bool stopFromOutside_ = false;
  int keyInputDepth_ = 0;  // key input spans may nest: a menu holds it across its keys
  struct termios savedMode_ {};
};
