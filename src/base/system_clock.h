#pragma once

#include <ctime>

// The local date and time, read from the system once per run.
struct ClockReading {
  int year = 0;
  int month = 0;      // 1 to 12
  int day = 0;        // 1 to 31
  int dayOfWeek = 0;  // 0 Sunday to 6 Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
  // How far the local time of this moment is ahead of UTC (negative west of Greenwich), summer
  // time included: it belongs to the same reading, so the Date line names the moment it shows.
  int zoneOffsetMinutes = 0;
};

ClockReading readSystemClock();
// The local date, time and zone offset of `moment` in the time zone of the process (TZ).
ClockReading clockReadingAt(std::time_t moment);
