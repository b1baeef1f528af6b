#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Text of at most N bytes that knows its length; storing a longer value keeps its first N bytes.
// Any byte may occur in it, NUL included.
template <std::size_t N>
class BoundedString {
 public:
  static constexpr std::size_t kCapacity = N;

  BoundedString() = default;

  void assign(std::string_view text) {
    length_ = text.size() < N ? text.size() : N;
    if (length_ > 0) std::memcpy(bytes_, text.data(), length_);
  }
  // Appends as much of the text as fits: a joined text keeps its left part whole.
  void append(std::string_view text) {
    std::size_t room = N - length_;
    std::size_t take = text.size() < room ? text.size() : room;
    if (take > 0) std::memcpy(bytes_ + length_, text.data(), take);
    length_ += take;
  }
  void appendChar(char c) {
    if (length_ < N) bytes_[length_++] = c;
  }
  void clear() { length_ = 0; }
  // Drops the last `count` bytes (all of them when count is larger).
  void dropLast(std::size_t count) { length_ = count < length_ ? length_ - count : 0; }

  std::string_view view() const { return std::string_view(bytes_, length_); }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  bool full() const { return length_ == N; }
  // 0-based byte; callers stay within size().
  char operator[](std::size_t index) const { return bytes_[index]; }
  bool equals(std::string_view text) const { return view() == text; }

 private:
  std::size_t length_ = 0;
  char bytes_[N] = {};
};
