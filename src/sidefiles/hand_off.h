#pragma once

#include "base/file_system.h"
#include "sidefiles/answers.h"

// The one-shot hand-off file "zorek.cmd" in the current directory: its first two lines preset
// To and Subject for this run, and it is deleted once read. `body` is the open message file,
// which is never taken for a hand-off even when it bears that name. A To or Subject known
// before (given on the command line) wins over the file's line, which is still read, and the
// file deleted; standard error says so. True when a hand-off file was read.
bool readHandOff(const FileSystem::Identity& body, Answers& answers);
