#pragma once

#include "run/command_line.h"
#include "run/run_state.h"

// The file names on the command line: the input, then the output, which is the input itself
// when it is not named (an empty name is standard output).

// Refuses a command line without a file name, and an input that names the temp file (which
// each run writes over), with the console's lines and, for a missing name, a usage hint on
// standard error: false after them.
bool checkArguments(const CommandLine& commandLine);
// The input's and the output's names, kept whole as given.
void nameInputAndOutput(const CommandLine& commandLine, RunNames& names);
