#pragma once

// Writes the temp copy back over the output file, so it holds the input again. Only the run's
// end (run_ending.cpp) calls it, once, when the output was created and is not yet whole.
void restoreOutput();
