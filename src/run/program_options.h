#pragma once

#include <string_view>

#include "run/command_line.h"

// The run's first line on the console, before its version; --version ends with it too.
constexpr std::string_view kBanner = "Z O R E K.EXE  Message Formatter  ";

// The options, before anything else is looked at: --help (-h), --version and --check stand
// alone and end the run with their answer; the options that answer questions in advance take
// a value each; any other option, and an option with anything beside it that it does not take,
// is refused before anything is touched (a body named "-x" is "-- -x" or "./-x"). Returns only
// when the command line asks for a run.
void answerOptions(const CommandLine& commandLine);
