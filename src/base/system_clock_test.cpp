#include "base/system_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs with TZ set for the process, and puts the old value back.
class ZoneTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    hadZone_ = old != nullptr;
    if (hadZone_) oldZone_ = old;
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", oldZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string oldZone_;
};

// The offset is that of the moment read, summer time included, and agrees with its local time:
// the hour repeated when New York's clocks go back reads twice, once with each offset.
TEST_F(ZoneTest, OffsetBelongsToTheMomentRead) {
  struct Case {
    const char* zone;
    std::time_t moment;  // seconds since 1970 UTC
    int month, day, hour, minute;
    int offsetMinutes;
  } cases[] = {
      {"Asia/Tokyo", 762480423, 3, 1, 9, 7, 9 * 60},  // 1994-03-01 00:07:03Z
      {"UTC", 762480423, 3, 1, 0, 7, 0},
      {"Asia/Kolkata", 762480423, 3, 1, 5, 37, 5 * 60 + 30},
      {"America/New_York", 762480423, 2, 28, 19, 7, -5 * 60},          // winter
      {"America/New_York", 1710053999, 3, 10, 1, 59, -5 * 60},         // 2024-03-10 06:59:59Z
      {"America/New_York", 1710054000, 3, 10, 3, 0, -4 * 60},          // one second later
      {"America/New_York", 1730611800, 11, 3, 1, 30, -4 * 60},         // 05:30Z, first 01:30
      {"America/New_York", 1730615400, 11, 3, 1, 30, -5 * 60},         // 06:30Z, second 01:30
      {"America/St_Johns", 762480423, 2, 28, 20, 37, -(3 * 60 + 30)},  // half an hour west
      {"JST-9", 762480423, 3, 1, 9, 7, 9 * 60},                        // a POSIX zone rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " at " << c.moment);
    useZone(c.zone);
    ClockReading reading = clockReadingAt(c.moment);
    EXPECT_EQ(reading.month, c.month);
    EXPECT_EQ(reading.day, c.day);
    EXPECT_EQ(reading.hour, c.hour);
    EXPECT_EQ(reading.minute, c.minute);
    EXPECT_EQ(reading.zoneOffsetMinutes, c.offsetMinutes);
  }
}

}  // namespace
