#include "base/checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The check value of CRC-32C and values known from iSCSI's test vectors; pieces of any size,
// in any split, give what the whole gives (the instruction path takes 8 bytes at a time).
TEST(ChecksumTest, GivesTheKnownValuesWhateverThePieces) {
  struct Case {
    std::string bytes;
    std::uint32_t value;
  } cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xE3069283u},
      {std::string(32, '\0'), 0x8A9136AAu},
      {std::string(32, '\xFF'), 0x62A8AB43u},
  };
  for (const Case& c : cases) {
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      SCOPED_TRACE(c.bytes.size() * 100 + split);
      Checksum sum;
      sum.add(c.bytes.data(), split);
      sum.add(c.bytes.data() + split, c.bytes.size() - split);
      EXPECT_EQ(sum.value(), c.value);
    }
  }
}

// A body of many pieces, which the fast path takes three at a time and joins, gives what one
// bit at a time gives, for every length around the pieces' edges.
TEST(ChecksumTest, ALargeBodyGivesWhatOneBitAtATimeGives) {
  std::string bytes(3 * 4096 * 3 + 100, '\0');
  std::uint32_t seed = 12345;
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  for (std::size_t length : {std::size_t{12287}, std::size_t{12288}, std::size_t{12289},
                             std::size_t{24576 + 7}, bytes.size()}) {
    SCOPED_TRACE(length);
    std::uint32_t state = 0xFFFFFFFFu;
    for (std::size_t n = 0; n < length; ++n) {
      state ^= static_cast<unsigned char>(bytes[n]);
      for (int bit = 0; bit < 8; ++bit)
        state = (state & 1) != 0 ? (state >> 1) ^ 0x82F63B78u : state >> 1;
    }
    Checksum sum;
    sum.add(bytes.data(), 5);
    sum.add(bytes.data() + 5, length - 5);
    EXPECT_EQ(sum.value(), ~state);
  }
}

TEST(ChecksumTest, OneChangedOrMissingByteChangesIt) {
  std::string message = "To: ann\r\nthe body\r\n--\r\n";
  Checksum whole;
  whole.add(message.data(), message.size());
  Checksum cut;
  cut.add(message.data(), message.size() - 1);
  std::string changed = message;
  changed[4] = 'b';
  Checksum other;
  other.add(changed.data(), changed.size());
  EXPECT_NE(whole.value(), cut.value());
  EXPECT_NE(whole.value(), other.value());
}

}  // namespace
