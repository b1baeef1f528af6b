// Takes the place of the system clock: every date and time command of a fuzz run shows the one
// reading the harness chose, so a run depends on its input only.
#include "base/system_clock.h"
#include "harness/harness.h"

ClockReading readSystemClock() {
  return fuzz::fixedClock();
}
