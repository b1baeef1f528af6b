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
