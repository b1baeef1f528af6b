/*
 * Turns one clock reading into the date and time texts of the template commands, written piece by
 * piece to the output. Day and month names come from fixed English tables, so the locale plays no
 * part. Numbers of fixed width go through helpers that pad a single digit, and the full date line
 * reuses the time writer. Nothing here reads the clock, so texts written from the same reading
 * agree with one another.
 */
#include "expand/date_texts.h"

#include <string_view>

#include "base/number_text.h"

namespace {

// Slot 0 is a filler, so that a month number is its own index: 3 gives "Mar".
constexpr std::string_view kMonthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Weeks start at Sunday = 0, so 2 is "Tue".
constexpr std::string_view kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The clock gives only these ranges; anything else would read past the name tables.
std::string_view monthName(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month] : "???";
}
std::string_view dayName(int dayOfWeek) {
  return dayOfWeek >= 0 && dayOfWeek <= 6 ? kDayNames[dayOfWeek] : "???";
}

// Narrows without a range check: -1 would become 65535, so a value must have lost its sign before
// it comes here.
std::uint16_t field(int value) {
  return static_cast<std::uint16_t>(value);
}

// A day or month number, with `padding` in front when it has one digit.
void writePadded(TextWriter& output, int number, char padding) {
  if (number < 10) output.writeChar(padding);
  output.writeNumber(number);
}

// "+hhmm" or "-hhmm": the sign, then hours and minutes of the offset, two digits each.
void writeZoneOffset(TextWriter& output, int offsetMinutes) {
  // The sign comes from the whole offset, not from its hours: -30 has 0 hours and must still give
  // "-0030".
  output.writeChar(offsetMinutes < 0 ? '-' : '+');
  // Dividing the distance keeps both parts positive: -210 becomes 210, then 3 and 30, written
  // "-0330".
  int distance = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  output.write(twoDigits(field(distance / 60)).view());
  output.write(twoDigits(field(distance % 60)).view());
}

}  // namespace

BoundedString<8> twoDigits(std::uint16_t n) {
  BoundedString<8> text;
  // Longer numbers are not cut: 2005 stays "2005", and the five digits of 65535 still fit.
  if (n < 10) text.append("0");
  text.append(NumberText(n).view());
  return text;
}

void writeDayMonthYear(TextWriter& output, const ClockReading& clock) {
  writePadded(output, clock.day, ' ');
  output.write(" ");
  output.write(monthName(clock.month));
  output.write(".");
  output.writeNumber(clock.year);
}

void writeDateLine(TextWriter& output, const ClockReading& clock) {
  output.write("Date: ");
  output.write(dayName(clock.dayOfWeek));
  output.write(", ");
  writePadded(output, clock.day, ' ');
  output.write(" ");
  output.write(monthName(clock.month));
  output.write(" ");
  // The remainder loses its leading zero, which twoDigits puts back: 2005 gives 5, then "05".
  output.write(twoDigits(field(clock.year % 100)).view());
  output.write(" ");
  writeTime(output, clock);
  output.write(":");
  output.write(twoDigits(field(clock.second)).view());
  output.write(" ");
  writeZoneOffset(output, clock.zoneOffsetMinutes);
}

void writeYearMonthDay(TextWriter& output, const ClockReading& clock) {
  output.writeNumber(clock.year);
  output.write("/");
  writePadded(output, clock.month, '0');
  output.write("/");
  writePadded(output, clock.day, '0');
}

void writeDayName(TextWriter& output, const ClockReading& clock) {
  output.write(dayName(clock.dayOfWeek));
}

void writeTime(TextWriter& output, const ClockReading& clock) {
  output.write(twoDigits(field(clock.hour)).view());
  output.write(":");
  output.write(twoDigits(field(clock.minute)).view());
}
