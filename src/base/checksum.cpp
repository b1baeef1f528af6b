#include "base/checksum.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

constexpr std::uint32_t kReversedPolynomial = 0x82F63B78u;

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t value = n;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1) != 0 ? (value >> 1) ^ kReversedPolynomial : value >> 1;
    }
    table[n] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

std::uint32_t addByTable(std::uint32_t state, const unsigned char* bytes, std::size_t count) {
  for (std::size_t n = 0; n < count; ++n) state = kTable[(state ^ bytes[n]) & 0xFF] ^ (state >> 8);
  return state;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t addByInstruction(std::uint32_t state,
                                                                 const unsigned char* bytes,
                                                                 std::size_t count) {
  std::uint64_t wide = state;
  for (; count >= 8; count -= 8, bytes += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    wide = _mm_crc32_u64(wide, word);
  }
  return addByTable(static_cast<std::uint32_t>(wide), bytes, count);
}

// Asked each time: the answer is the processor's, read from what the loader set up.
bool hasInstruction() {
  return __builtin_cpu_supports("sse4.2") != 0;
}
#endif

}  // namespace

void Checksum::add(const void* bytes, std::size_t count) {
  const auto* data = static_cast<const unsigned char*>(bytes);
#if defined(__x86_64__)
  if (hasInstruction()) {
    state_ = addByInstruction(state_, data, count);
    return;
  }
#endif
  state_ = addByTable(state_, data, count);
}
