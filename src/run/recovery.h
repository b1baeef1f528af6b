#pragma once

#include "run/run_state.h"

// A run that died (a kill, a power cut) or whose restore failed leaves its kept copy and the
// note that says which file the body belongs to. Each later run looks beside the temp path
// before it changes anything: every such copy is shown with the file it was for and the plain
// commands that put it back or clear it, and is never removed. Copies of runs that are still
// going (locked) are let be; copies that never held the only body (no whole note) are litter
// and are cleared.

// False after the report when a left copy belongs to this run's input or output: that file
// stays as it is until the copy is put back or cleared. `files.copyBuffer` serves to compare.
bool reportAndClearLeftCopies(const RunNames& names, BodyFiles& files);
