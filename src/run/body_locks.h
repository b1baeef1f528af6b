#pragma once

#include "run/run_state.h"

// One run per body: the input is locked, and the output too when it is another file, from
// before staging to the end of the run (the locks go with the process, however it ends).
// A file that another run holds is refused at once, naming it, before anything is touched.

// The input (already open) and an output that exists and is not the input; the output's lock
// is kept in `files.outputLock`. False after the refusal's message.
bool lockBody(const RunNames& names, BodyFiles& files);
// An output that did not exist at the start is locked as it is made, before it is cut. False
// after the refusal's message; nothing has been cut.
bool lockNewOutput(const RunNames& names, BodyFiles& files);
