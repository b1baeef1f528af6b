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

void onBreakSignal(int) {
  noteBreak();
}

volatile std::sig_atomic_t resizeNoted = 0;

void onResizeSignal(int) {
  resizeNoted = 1;
}

// Reports a noted size change once.
bool takeResize() {
  if (resizeNoted == 0) return false;
  resizeNoted = 0;
  return true;
}

bool windowSize(struct winsize& size) {
  if (!::isatty(STDOUT_FILENO)) return false;
  return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
}

// Waiting is done in slices so that a break noted just before a wait is seen within one.
constexpr int kSliceMilliseconds = 100;

// No SA_RESTART: a wait for a key returns at once when the signal comes.
void handleSignal(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void PosixTerminal::installBreakHandlers() {
  handleSignal(SIGINT, onBreakSignal);
  handleSignal(SIGTERM, onBreakSignal);
  handleSignal(SIGHUP, onBreakSignal);
  handleSignal(SIGPIPE, SIG_IGN);
  // A write past the file-size limit then fails as a full disk does, and the body goes back,
  // where the signal would end the run on the spot.
  handleSignal(SIGXFSZ, SIG_IGN);
}

void PosixTerminal::installResizeHandler() {
  handleSignal(SIGWINCH, onResizeSignal);
}

int PosixTerminal::readByte(int timeoutMilliseconds) {
  int waited = 0;
  for (;;) {
    pollBreak();
    if (takeResize()) return kResized;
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
      lastError_ = statusFromErrno(errno, IoDirection::kRead);
      return kFailed;
    }
    if (ready == 0) {
      waited += slice;
      continue;
    }
    unsigned char byte = 0;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got == 0) return kEndOfInput;
    if (errno == EINTR || errno == EAGAIN) continue;
    // A terminal that hung up gives EIO (and is no terminal any more), often before its SIGHUP
    // arrives: the input has ended, as it has when the hang-up is seen first.
    if (errno == EIO && modeSaved_) return kEndOfInput;
    lastError_ = statusFromErrno(errno, IoDirection::kRead);
    return kFailed;
  }
}

void PosixTerminal::beginKeyInput() {
  if (keyInputDepth_++ > 0) return;
  if (!::isatty(STDIN_FILENO)) return;
  if (!modeSaved_) {
    if (::tcgetattr(STDIN_FILENO, &savedMode_) != 0) return;
    modeSaved_ = true;
  }
  struct termios raw = savedMode_;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) rawActive_ = true;
}

void PosixTerminal::endKeyInput() {
  if (keyInputDepth_ > 0 && --keyInputDepth_ > 0) return;
  restoreMode();
}

void PosixTerminal::restoreMode() {
  keyInputDepth_ = 0;
  if (!rawActive_) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode_);
  rawActive_ = false;
}

bool PosixTerminal::inputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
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
