#pragma once

// The console gathers what it shows and writes it in one piece before the program waits for
// input. Anything else that writes to standard output or error, or reads standard input, lets
// it out first, so that nothing changes order; so does the end of the run. The wiring installs
// the console's writer; without one nothing is pending.
using PendingOutputWriter = void (*)();
void setPendingOutputWriter(PendingOutputWriter writer);
void writePendingOutput();
