#pragma once

#include <cstdint>
#include <string_view>

// Decimal text of a signed integer: a minus sign when negative, no leading zeros, no plus sign.
class NumberText {
 public:
  explicit NumberText(std::int64_t value);
  std::string_view view() const {
    return std::string_view(digits_ + start_, sizeof(digits_) - start_);
  }

 private:
  char digits_[24];
  unsigned start_;
};
