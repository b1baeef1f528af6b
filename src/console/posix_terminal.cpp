#include "console/posix_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "base/break_flag.h"
#include "base/error_numbers.h"
#include "base/file_status.h"

namespace {

// No SA_RESTART: a wait for a key returns at once when the signal comes.
void handleSignal(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signalNumber, &action, nullptr);
}

void onBreakSignal(int) {
  noteBreak();
}

volatile std::sig_atomic_t resizeNoted = 0;
volatile std::sig_atomic_t stopNoted = 0;
volatile std::sig_atomic_t continueNoted = 0;
// Whether the terminal is in key mode now, and the mode it was found in, for the handlers.
volatile std::sig_atomic_t keyModeSet = 0;
struct termios modeFound {};

void onResizeSignal(int) {
  resizeNoted = 1;
}

// Takes the default action of `signalNumber` now, from inside its handler (where it is
// blocked), then puts `handler` back for the next one.
void takeDefaultAction(int signalNumber, void (*handler)(int)) {
  handleSignal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signalNumber);
  handleSignal(signalNumber, handler);
}

// During key input the read stops the run, once the screen is in order; otherwise the terminal
// is as the run found it, and the process stops here.
void onStopSignal(int signalNumber) {
  if (keyModeSet != 0) {
    stopNoted = 1;
    return;
  }
  takeDefaultAction(signalNumber, onStopSignal);
}

void onContinueSignal(int) {
  continueNoted = 1;
}

void onQuitSignal(int signalNumber) {
  if (keyModeSet != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &modeFound);
  keyModeSet = 0;
  takeDefaultAction(signalNumber, SIG_DFL);
}

// Each reports a noted signal once.
bool take(volatile std::sig_atomic_t& noted) {
  if (noted == 0) return false;
  noted = 0;
  return true;
}

bool windowSize(struct winsize& size) {
  if (!::isatty(STDOUT_FILENO)) return false;
  return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
}

// Waiting is done in slices so that a break noted just before a wait is seen within one.
constexpr int kSliceMilliseconds = 100;

}  // namespace

void PosixTerminal::installBreakHandlers() {
  handleSignal(SIGINT, onBreakSignal);
  handleSignal(SIGTERM, onBreakSignal);
  handleSignal(SIGHUP, onBreakSignal);
}

void PosixTerminal::installResizeHandler() {
  handleSignal(SIGWINCH, onResizeSignal);
}

void PosixTerminal::installJobControlHandlers() {
  handleSignal(SIGTSTP, onStopSignal);
  handleSignal(SIGCONT, onContinueSignal);
  handleSignal(SIGQUIT, onQuitSignal);
}

int PosixTerminal::readByte(int timeoutMilliseconds, FileStatus& failure) {
  int waited = 0;
  for (;;) {
    pollBreak();
    if (take(stopNoted)) {
      stopFromOutside_ = true;
      return kStopAsked;
    }
    if (take(continueNoted)) {
      if (rawActive_) setKeyMode();
      return kContinued;
    }
    if (take(resizeNoted)) return kResized;
    int slice = kSliceMilliseconds;
    if (timeoutMilliseconds >= 0) {
      if (waited >= timeoutMilliseconds) return kTimedOut;
      slice = std::min(slice, timeoutMilliseconds - waited);
    }
    struct pollfd input {};
    input.fd = STDIN_FILENO;
    input.events = POLLIN;
    int ready = ::poll(&input, 1, slice);
    if (ready < 0) {
      if (errno == EINTR) continue;
      failure = statusFromErrno(errno, IoDirection::kRead);
      return kFailed;
    }
    if (ready == 0) {
      waited += slice;
      continue;
    }
    unsigned char byte = 0;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) {
      if (rawActive_ && suspendKey(byte)) {
        stopFromOutside_ = false;
        return kStopAsked;
      }
      return byte;
    }
    // In key mode a terminal ends its input only when it hangs up; it may give EIO then (and
    // is no terminal any more), often before its SIGHUP arrives.
    if (got == 0) return modeSaved_ ? kHungUp : kEndOfInput;
    if (errno == EINTR || errno == EAGAIN) continue;
    if (errno == EIO && modeSaved_) return kHungUp;
    failure = statusFromErrno(errno, IoDirection::kRead);
    return kFailed;
  }
}

void PosixTerminal::beginKeyInput() {
  if (keyInputDepth_++ > 0) return;
  if (!::isatty(STDIN_FILENO)) return;
  if (!modeSaved_) {
    if (::tcgetattr(STDIN_FILENO, &savedMode_) != 0) return;
    modeSaved_ = true;
    modeFound = savedMode_;
  }
  // A continue from before this input asks for nothing to be drawn again.
  continueNoted = 0;
  setKeyMode();
}

// Raw mode clears ISIG, so the read takes the suspend key (Ctrl-Z) as the terminal would.
bool PosixTerminal::suspendKey(int byte) const {
  cc_t key = savedMode_.c_cc[VSUSP];
  return (savedMode_.c_lflag & ISIG) != 0 && key != _POSIX_VDISABLE && byte == key;
}

void PosixTerminal::setKeyMode() {
  struct termios raw = savedMode_;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  keyModeSet = 1;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    rawActive_ = true;
  } else {
    keyModeSet = 0;
  }
}

// The Ctrl-Z key stops the process group, as the terminal would have: the shell's job, with
// anything the run started. A SIGTSTP from outside was sent to whom its sender chose, and was
// held here only to put the screen in order first: it stops this process alone, as its
// default action would have.
void PosixTerminal::stopHere() {
  bool wasRaw = rawActive_;
  if (wasRaw) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode_);
  keyModeSet = 0;
  handleSignal(SIGTSTP, SIG_DFL);
  ::kill(stopFromOutside_ ? ::getpid() : 0, SIGTSTP);
  stopFromOutside_ = false;
  handleSignal(SIGTSTP, onStopSignal);
  // This continue is the one the caller draws again for.
  continueNoted = 0;
  stopNoted = 0;
  if (wasRaw) setKeyMode();
}

void PosixTerminal::endKeyInput() {
  if (keyInputDepth_ > 0 && --keyInputDepth_ > 0) return;
  restoreMode();
}

void PosixTerminal::restoreMode() {
  keyInputDepth_ = 0;
  if (!rawActive_) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode_);
  keyModeSet = 0;
  rawActive_ = false;
}

bool PosixTerminal::inputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

bool PosixTerminal::outputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

int PosixTerminal::screenColumns() {
  struct winsize size {};
  return windowSize(size) ? size.ws_col : 0;
}

int PosixTerminal::screenRows() {
  struct winsize size {};
  return windowSize(size) ? size.ws_row : 0;
}

void PosixTerminal::forgetResize() {
  resizeNoted = 0;
}
