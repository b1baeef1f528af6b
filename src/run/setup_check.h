#pragma once

#include "run/command_line.h"

// zorek --check [ENVFILE]: the setup looked at as a run would use it, without running it and
// without asking anything. Each finding goes to standard output as "zorek: FILE:LINE: ..."
// (a warning says "warning:"), then a line that counts them. Nothing is written, created or
// removed: the counter is not drawn, the hand-off file not read, no temp copy made. ENVFILE, when
// given, is checked in place of the setup's templates (ZOREK.ENV or the forms of zorek.sct).
// The answers given in advance beside it are taken as a run takes them (run/check_answers.h):
// --form narrows the templates to its own, and the questions a run would still ask are told.
// Returns the exit code: 1 when an error was found (or standard output failed), else 0.
int checkSetup(const CommandLine& commandLine);
