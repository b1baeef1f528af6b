#pragma once

#include "run/run_state.h"

// The program's own files are never a message: the counter, the hand-off file, the temp file
// and the kept copies beside it, the env file and the lists. An input or output that is one of
// them, by identity (or, for an output not made yet, by directory and name as the program
// finds its files), is refused with a message before anything is touched.

// The input (open) and the output against every own file known before the form stage. False
// after the refusal's message.
bool refuseOwnFiles(const RunNames& names, const BodyFiles& files);
// The env file chosen in the form stage (`names.envName`) against the input and the output.
bool refuseEnvFileAsBody(const RunNames& names, const BodyFiles& files);
