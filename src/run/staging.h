#pragma once

#include "run/run_state.h"

// Opens the input (`names.inputName`, named by file_arguments.h) into `files.inputFile`;
// rewritten in place, it must be a plain file. False after the refusal's message.
bool openInput(const CommandLine& commandLine, const RunNames& names, BodyFiles& files);
// Copies the input to this run's kept copy and the temp path (with the note when the output is
// the input), then opens the copy as text for `$I`; false after the failure's message.
bool stageInput(RunNames& names, BodyFiles& files);
