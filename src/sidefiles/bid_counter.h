#pragma once

#include <cstdint>
#include <string_view>

#include "base/bounded_string.h"
#include "sidefiles/answers.h"

// The run's BID for `$B`: the first call of a run draws it from the counter file "zorek.bid" in
// the ZOENV directory and stores the next number; every later call gives the same BID. Empty
// when the counter is no regular file: that is reported, and the caller ends the run.
std::string_view takeBid(Answers& answers);

// Decimal digits to a 16-bit value (wrapping); -1 when a character is not a digit, when the
// running value reaches -1, and for an empty text.
std::int16_t parseCounter(std::string_view text);
// The number after `value`, kept to four digits with the sign of the dividend.
std::int16_t nextCounter(std::int16_t value);
// `value` as the BID text: its decimal text cut to four characters, zeros in front up to four.
BoundedString<4> formatBid(std::int16_t value);
