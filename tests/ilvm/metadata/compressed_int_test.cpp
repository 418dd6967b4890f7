// Compressed integers of signatures and blob lengths (ECMA-335 II.23.2).
#include <gtest/gtest.h>

#include <vector>

#include "ilvm/metadata/byte_reader.h"

namespace ilvm {
namespace {

struct UnsignedCase {
  std::vector<uint8_t> bytes;
  uint32_t value;
};

// The top bits of the first byte pick the length: 0 for one byte, 10 for two, 110 for four, and
// the rest is big-endian. So 0xAE 0x57 gives (0x2E << 8) | 0x57 = 0x2E57.
TEST(CompressedIntTest, UnsignedExamplesOfTheStandard) {
  const UnsignedCase cases[] = {
      {{0x03}, 0x03},
      {{0x7F}, 0x7F},
      {{0x80, 0x80}, 0x80},
      {{0xAE, 0x57}, 0x2E57},
      {{0xBF, 0xFF}, 0x3FFF},
      {{0xC0, 0x00, 0x40, 0x00}, 0x4000},
      {{0xDF, 0xFF, 0xFF, 0xFF}, 0x1FFFFFFF},
  };
  for (const auto& c : cases) {
    ByteReader r(c.bytes);
    uint32_t v = 0;
    ASSERT_TRUE(r.read_compressed_u32(v));
    EXPECT_EQ(v, c.value);
    // A right value is not enough: bytes left over would mean the wrong length was consumed.
    EXPECT_TRUE(r.at_end());
  }
}

struct SignedCase {
  std::vector<uint8_t> bytes;
  int32_t value;
};

// The sign sits in the lowest bit and its weight depends on the encoded length. 0x7B is 123: 123
// >> 1 = 61, and the set low bit subtracts 64, giving -3.
TEST(CompressedIntTest, SignedExamplesOfTheStandard) {
  const SignedCase cases[] = {
      {{0x06}, 3},
      {{0x7B}, -3},
      {{0x80, 0x80}, 64},
      {{0x01}, -64},
      {{0xC0, 0x00, 0x40, 0x00}, 8192},
      {{0x80, 0x01}, -8192},
      {{0xDF, 0xFF, 0xFF, 0xFE}, 268435455},
      {{0xC0, 0x00, 0x00, 0x01}, -268435456},
  };
  for (const auto& c : cases) {
    ByteReader r(c.bytes);
    int32_t v = 0;
    ASSERT_TRUE(r.read_compressed_i32(v));
    EXPECT_EQ(v, c.value);
  }
}

TEST(CompressedIntTest, TruncatedAndInvalidLeaveThePositionAlone) {
  // 0xE0 and 0xFF start with bits 111, which no length form uses.
  const std::vector<std::vector<uint8_t>> bad = {{}, {0x80}, {0xC0, 0x00, 0x00}, {0xE0, 0, 0, 0}, {0xFF}};
  for (const auto& bytes : bad) {
    ByteReader r(bytes);
    uint32_t v = 0;
    EXPECT_FALSE(r.read_compressed_u32(v));
    EXPECT_EQ(r.position(), 0u);
  }
}

}  // namespace
}  // namespace ilvm
