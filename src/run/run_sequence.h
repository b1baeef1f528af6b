#pragma once

// The whole run, from the banner to the exit code; does not return.
[[noreturn]] void runSequence();
// The program on this system: the real files, terminal, environment and command line.
[[noreturn]] void runProgram(int argc, char** argv, char** envp);
