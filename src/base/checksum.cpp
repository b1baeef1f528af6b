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

// The register is linear in what it has taken in: the state after A then B is the state after A
// moved on by B's length in zero bytes, XOR the state after B alone. So three pieces go through
// the processor's three pipelines at once and are joined after, by a move over a fixed length:
// a product with a matrix of 32 columns, small beside the pieces' work.
using Matrix = std::array<std::uint32_t, 32>;  // column n: the image of bit n

constexpr std::uint32_t times(const Matrix& matrix, std::uint32_t vector) {
  std::uint32_t product = 0;
  for (std::size_t bit = 0; bit < 32; ++bit) {
    if ((vector >> bit & 1u) != 0) product ^= matrix[bit];
  }
  return product;
}

constexpr Matrix squared(const Matrix& matrix) {
  Matrix square{};
  for (std::size_t bit = 0; bit < 32; ++bit) square[bit] = times(matrix, matrix[bit]);
  return square;
}

// The move over 2^log2Bytes zero bytes.
constexpr Matrix zeroBytes(int log2Bytes) {
  Matrix matrix{};
  matrix[0] = kReversedPolynomial;  // one zero bit
  for (std::size_t bit = 1; bit < 32; ++bit) matrix[bit] = 1u << (bit - 1);
  for (int step = 0; step < 3 + log2Bytes; ++step) matrix = squared(matrix);
  return matrix;
}

constexpr int kLog2Piece = 12;
constexpr std::size_t kPiece = std::size_t{1} << kLog2Piece;
constexpr Matrix kOnePiece = zeroBytes(kLog2Piece);
constexpr Matrix kTwoPieces = zeroBytes(kLog2Piece + 1);

std::uint64_t word(const unsigned char* bytes) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

__attribute__((target("sse4.2"))) std::uint32_t addByInstruction(std::uint32_t state,
                                                                 const unsigned char* bytes,
                                                                 std::size_t count) {
  for (; count >= 3 * kPiece; count -= 3 * kPiece, bytes += 3 * kPiece) {
    std::uint64_t first = state;
    std::uint64_t second = 0;
    std::uint64_t third = 0;
    for (std::size_t at = 0; at < kPiece; at += 8) {
      first = _mm_crc32_u64(first, word(bytes + at));
      second = _mm_crc32_u64(second, word(bytes + kPiece + at));
      third = _mm_crc32_u64(third, word(bytes + 2 * kPiece + at));
    }
    state = times(kTwoPieces, static_cast<std::uint32_t>(first)) ^
            times(kOnePiece, static_cast<std::uint32_t>(second)) ^
            static_cast<std::uint32_t>(third);
  }
  std::uint64_t wide = state;
  for (; count >= 8; count -= 8, bytes += 8) wide = _mm_crc32_u64(wide, word(bytes));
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
