#pragma once

// Writes the temp copy back over the output file, so it holds the input again.
void restoreOutput();
// The one way a template error ends the run: restoreOutput, then exit code 1.
[[noreturn]] void abortRun();
