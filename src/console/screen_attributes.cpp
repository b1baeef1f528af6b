#include "console/screen_attributes.h"

#include "console/display_width.h"

namespace {

constexpr char kEscape = 0x1B;

// Whether the parameters of an SGR leave an attribute on: each 0 (or empty) parameter resets
// them all, any other sets one; the colour numbers after 38, 48 and 58 are no attributes.
bool sgrLeavesOn(std::string_view parameters, bool on) {
  std::size_t skip = 0;
  std::size_t wanted = 0;  // parameters still to come after 38;5 or 38;2
  for (std::size_t at = 0; at <= parameters.size();) {
    std::size_t end = parameters.find(';', at);
    if (end == std::string_view::npos) end = parameters.size();
    std::string_view parameter = parameters.substr(at, end - at);
    at = end + 1;
    if (wanted > 0) {
      --wanted;
      continue;
    }
    if (skip > 0) {
      // The kind of colour after 38, 48 or 58: 5 takes one number, 2 three.
      wanted = parameter == "5" ? 1 : parameter == "2" ? 3 : 0;
      skip = 0;
      continue;
    }
    bool reset = parameter.find_first_not_of('0') == std::string_view::npos;
    if (reset) {
      on = false;
      continue;
    }
    on = true;
    if (parameter == "38" || parameter == "48" || parameter == "58") skip = 1;
  }
  return on;
}

}  // namespace

void ScreenAttributes::followSequence(std::string_view sequence) {
  if (sequence.size() == 2) {
    if (sequence[1] == '7') saved_ = on_;
    if (sequence[1] == '8') on_ = saved_;
    if (sequence[1] == 'c') on_ = false;  // the terminal reset
    return;
  }
  if (sequence.size() < 3 || sequence[1] != '[') return;
  char final = sequence.back();
  std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (final == 'm') {
    on_ = sgrLeavesOn(parameters, on_);
  } else if (final == 's' && parameters.empty()) {
    saved_ = on_;
  } else if (final == 'u' && parameters.empty()) {
    on_ = saved_;
  }
}

void ScreenAttributes::follow(std::string_view shown) {
  for (std::size_t at = shown.find(kEscape); at != std::string_view::npos;
       at = shown.find(kEscape, at)) {
    std::size_t length = escapeSequenceLength(shown.substr(at));
    followSequence(shown.substr(at, length));
    at += length;
  }
}

bool leavesAttributesOn(std::string_view shown) {
  ScreenAttributes attributes;
  attributes.follow(shown);
  return attributes.on();
}
