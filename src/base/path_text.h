#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// A file name kept whole. A name longer than the system takes is marked too long, and nothing
// opens it, so it can never open or overwrite a different file; it keeps what fits, for
// messages only.
class PathText {
 public:
  static constexpr std::size_t kCapacity = 4096;

  PathText() = default;
  explicit PathText(std::string_view text) { assign(text); }

  void assign(std::string_view text) {
    length_ = 0;
    tooLong_ = false;
    append(text);
  }
  void append(std::string_view text) {
    if (tooLong_) return;
    std::size_t room = kCapacity - 1 - length_;
    if (text.size() > room) {
      tooLong_ = true;
      text = text.substr(0, room);
    }
    if (!text.empty()) std::memcpy(bytes_ + length_, text.data(), text.size());
    length_ += text.size();
    bytes_[length_] = '\0';
  }
  // NUL-terminated, for the system; a name holding a NUL byte never reaches it (see holdsNul).
  const char* c_str() const { return bytes_; }
  std::string_view view() const { return std::string_view(bytes_, length_); }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  bool tooLong() const { return tooLong_; }
  bool holdsNul() const { return std::memchr(bytes_, '\0', length_) != nullptr; }

 private:
  std::size_t length_ = 0;
  bool tooLong_ = false;
  char bytes_[kCapacity] = {};
};
