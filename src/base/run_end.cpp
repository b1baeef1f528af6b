#include "base/run_end.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/break_flag.h"
#include "base/console.h"

namespace {

EndHooks endHooks;
bool ending = false;
bool restoring = false;
volatile std::sig_atomic_t breakFlag = 0;
ExitFunction exitFunction = nullptr;
int shieldDepth = 0;

void restoreTerminal() {
  if (endHooks.restoreTerminal != nullptr) endHooks.restoreTerminal();
}

// A failure inside the restore itself must not start a second restore.
void restoreOutputOnce() {
  if (restoring || endHooks.saveBody == nullptr) return;
  restoring = true;
  endHooks.saveBody();
}

[[noreturn]] void leave(int exitCode) {
  console().releaseCursor();
  restoreTerminal();
  if (exitFunction != nullptr) exitFunction(exitCode);
  std::exit(exitCode);
}

}  // namespace

void setEndHooks(const EndHooks& hooks) {
  endHooks = hooks;
}

void setExitFunction(ExitFunction function) {
  exitFunction = function;
  ending = false;
  restoring = false;
  breakFlag = 0;
  shieldDepth = 0;
}

void endRun(int exitCode) {
  ending = true;
  leave(exitCode);
}

void fatalError(int errorNumber, Place place) {
  bool firstFailure = !ending;
  ending = true;
  console().releaseCursor();
  restoreTerminal();
  // The restore's lines and the error line each stand on a line of their own.
  if (!console().atLineStart()) console().writeQuietly("\r\n");
  if (firstFailure) restoreOutputOnce();
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", errorNumber % 1000,
                static_cast<unsigned>(place.module), static_cast<unsigned>(place.site));
  console().writeQuietly(line);
  console().writeQuietly("\r\n");
  leave(errorNumber);
}

void endByBreak() {
  ending = true;
  console().releaseCursor();
  restoreTerminal();
  if (!console().atLineStart()) console().writeQuietly("\r\n");
  restoreOutputOnce();
  leave(255);
}

void noteBreak() {
  breakFlag = 1;
}

bool breakNoted() {
  return breakFlag != 0;
}

void pollBreak() {
  if (breakFlag != 0 && !ending && shieldDepth == 0) endByBreak();
}

BreakShield::BreakShield() {
  ++shieldDepth;
}

BreakShield::~BreakShield() {
  --shieldDepth;
  pollBreak();
}
