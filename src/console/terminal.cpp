/*
 * Keeps a plain pointer to the installed terminal, so useTerminal must come before terminal().
 */
#include "console/terminal.h"

namespace {
Terminal* currentTerminal = nullptr;
}  // namespace

Terminal& terminal() {
  return *currentTerminal;
}

void useTerminal(Terminal& installed) {
  currentTerminal = &installed;
}
