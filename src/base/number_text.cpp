#include "base/number_text.h"

NumberText::NumberText(std::int64_t value) {
  start_ = sizeof(digits_);
  // Work on the unsigned magnitude so the smallest value has no overflow.
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  do {
    digits_[--start_] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits_[--start_] = '-';
}
