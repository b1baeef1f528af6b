#pragma once

#include <cstddef>
#include <string_view>

#include "console/charset.h"

// Bytes typed at the terminal gathered into one whole character: its bytes as typed (to echo),
// as stored (in the setup's set) and its width.
class TypedCharacter {
 public:
  enum class Result {
    kIncomplete,  // more bytes to come
    kWhole,       // shown(), stored() and columns() hold the character
    kRefused,     // the bytes are no character the setup's set holds: nothing to store
    // The byte cannot continue the character begun: pending() holds the bytes before it, which
    // pass as bytes of their own when brokenBytesPass(), else are refused; then the byte is
    // added again to a cleared character.
    kBroken,
  };
  static constexpr std::size_t kLongestShown = 8;
  static constexpr std::size_t kLongestStored = 16;

  Result add(char byte);
  void clear();
  bool empty() const { return shownLength_ == 0; }
  std::string_view pending() const { return shown(); }
  std::string_view shown() const { return std::string_view(shown_, shownLength_); }
  std::string_view stored() const { return std::string_view(stored_, storedLength_); }
  int columns() const { return columns_; }
  static bool brokenBytesPass() { return !charsetConverts(); }

 private:
  Result addUnconverted(char byte);
  Result addConverted(char byte);
  Result whole(std::string_view stored);

  char shown_[kLongestShown] = {};
  std::size_t shownLength_ = 0;
  char stored_[kLongestStored] = {};
  std::size_t storedLength_ = 0;
  int columns_ = 0;
};
