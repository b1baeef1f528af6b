#pragma once

#include <string_view>

// Whether the terminal's display attributes (colour, bold, reverse, ...) are on after some
// screen text: set by an SGR sequence (ESC [ ... m) with anything but a reset at its end, off
// after ESC [ m or ESC [ 0 m, and carried through a cursor save and restore (ESC [ s and
// ESC [ u, ESC 7 and ESC 8), which terminals make save and restore the attributes too.
class ScreenAttributes {
 public:
  void follow(std::string_view shown);
  bool on() const { return on_; }
  void clear() { on_ = false; }

 private:
  void followSequence(std::string_view sequence);

  bool on_ = false;
  bool saved_ = false;
};

// Whether `shown` leaves attributes on, from a screen whose attributes are off.
bool leavesAttributesOn(std::string_view shown);
