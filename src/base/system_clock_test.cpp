#include "base/system_clock.h"

#include <gtest/gtest.h>

// The date and time commands index name tables and print two-digit fields from this reading.
TEST(SystemClock, GivesFieldsInTheirRanges) {
  ClockReading clock = readSystemClock();
  EXPECT_GE(clock.year, 2000);
  EXPECT_GE(clock.month, 1);
  EXPECT_LE(clock.month, 12);
  EXPECT_GE(clock.day, 1);
  EXPECT_LE(clock.day, 31);
  EXPECT_GE(clock.dayOfWeek, 0);
  EXPECT_LE(clock.dayOfWeek, 6);
  EXPECT_GE(clock.hour, 0);
  EXPECT_LE(clock.hour, 23);
  EXPECT_GE(clock.minute, 0);
  EXPECT_LE(clock.minute, 59);
  EXPECT_GE(clock.second, 0);
  EXPECT_LE(clock.second, 60);
}
