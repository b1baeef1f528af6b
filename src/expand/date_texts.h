#pragma once

#include <cstdint>

#include "base/bounded_string.h"
#include "base/system_clock.h"
#include "base/text_file.h"

// The date and time commands, written from one clock reading.
void writeDayMonthYear(TextWriter& output, const ClockReading& clock);  // $D " 1 Mar.1994"
void writeDateLine(TextWriter& output, const ClockReading& clock);      // $8 "Date: Tue, ..."
void writeYearMonthDay(TextWriter& output, const ClockReading& clock);  // $J "1994/03/01"
void writeDayName(TextWriter& output, const ClockReading& clock);       // $W "Tue"
void writeTime(TextWriter& output, const ClockReading& clock);          // $T "09:07"

// The decimal digits of n, with a 0 in front when there is only one.
BoundedString<8> twoDigits(std::uint16_t n);
