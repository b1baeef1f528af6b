#pragma once

#include <cstddef>
#include <cstdint>

// A running CRC-32C (Castagnoli) of bytes, by the processor's own instruction where it has one:
// enough to tell a whole message from one cut short or changed, at a small cost per byte.
class Checksum {
 public:
  void add(const void* bytes, std::size_t count);
  std::uint32_t value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};
