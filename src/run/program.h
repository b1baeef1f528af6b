#pragma once

// The program on this system: the real files, terminal, environment and command line.
[[noreturn]] void runProgram(int argc, char** argv, char** envp);
