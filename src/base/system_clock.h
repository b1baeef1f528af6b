#pragma once

// The local date and time, read from the system once per run.
struct ClockReading {
  int year = 0;
  int month = 0;      // 1 to 12
  int day = 0;        // 1 to 31
  int dayOfWeek = 0;  // 0 Sunday to 6 Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
};

ClockReading readSystemClock();
