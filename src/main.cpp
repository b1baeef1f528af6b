/*
 * Passes the arguments and environment to runProgram; if that returns, the exit code is 0.
 */
#include "run/program.h"

int main(int argc, char** argv, char** envp) {
  runProgram(argc, argv, envp);
}
