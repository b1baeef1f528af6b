/*
 * Turns a moment into local calendar fields and their UTC offset, all from one localtime_r call.
 */
#include "base/system_clock.h"

ClockReading readSystemClock() {
  return clockReadingAt(std::time(nullptr));
}

ClockReading clockReadingAt(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  ClockReading reading;
  reading.year = local.tm_year + 1900;
  reading.month = local.tm_mon + 1;
  reading.day = local.tm_mday;
  reading.dayOfWeek = local.tm_wday;
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  reading.second = local.tm_sec;
  // Seconds become whole minutes, which keeps half-hour zones exact: -12600 gives -210.
  reading.zoneOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return reading;
}
