#pragma once

#include "expand/expansion.h"

// Writes the output from the env table, row by row. A template error (an unknown command, a
// `$C` without its quotes, an ID list refused) is reported with its line number: false, and
// the caller ends the run.
bool expandEnv(Expansion& expansion);
