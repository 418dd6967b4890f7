// The opcode table and the instruction decoder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ilvm/metadata/il_decoder.h"

namespace ilvm {
namespace {

// Takes each opcode through the table and back through the byte lookups, so a wrong or doubled
// encoding shows up as a different opcode.
TEST(OpCodeTableTest, EncodingsMapBackAndNamesAreUnique) {
  std::set<std::string> names;
  for (int i = 0; i < kOpCodeCount; ++i) {
    const auto op = static_cast<OpCode>(i);
    const OpCodeInfo& info = opcode_info(op);
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    // second_byte holds the opcode's own byte in both forms. For one-byte opcodes it is the only
    // byte of the encoding, and first_byte merely tells which lookup applies.
    const auto back = info.first_byte == 0xFE ? opcode_from_fe(info.second_byte) : opcode_from_byte(info.second_byte);
    ASSERT_TRUE(back) << info.name;
    EXPECT_EQ(*back, op) << info.name;
  }
  EXPECT_EQ(kOpCodeCount, 219);  // the instruction set of Partition III
  EXPECT_FALSE(opcode_from_byte(0x24));
  // 0xFE alone is the prefix of the two-byte opcodes, not an instruction.
  EXPECT_FALSE(opcode_from_byte(0xFE));
  EXPECT_FALSE(opcode_from_fe(0x08));
}

// The last column holds a branch target or a token, depending on the operand kind. Fields that an
// instruction does not use are expected to be 0.
struct DecodeCase {
  std::vector<uint8_t> code;
  OpCode opcode;
  uint32_t size;
  int64_t integer;
  uint32_t target_or_token;
};

// Signedness depends on the opcode: 0xFE after ldc.i4.s is -2, while 0xC8 after ldloc.s is index
// 200. Branch displacements count from the end of the instruction, so 0x2B 0xFE gives 2 - 2 = 0.
// The trailing 0x2A in two branch cases puts an instruction at the target.
TEST(DecoderTest, OperandKinds) {
  const DecodeCase cases[] = {
      {{0x2A}, OpCode::ret, 1, 0, 0},
      {{0x1F, 0xFE}, OpCode::ldc_i4_s, 2, -2, 0},
      {{0x20, 0x78, 0x56, 0x34, 0x12}, OpCode::ldc_i4, 5, 0x12345678, 0},
      {{0x21, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, OpCode::ldc_i8, 9, -1, 0},
      {{0x11, 0xC8}, OpCode::ldloc_s, 2, 200, 0},
      {{0xFE, 0x0C, 0x34, 0x12}, OpCode::ldloc, 4, 0x1234, 0},
      {{0x28, 0x01, 0x00, 0x00, 0x06}, OpCode::call, 5, 0, 0x06000001},
      {{0x72, 0x01, 0x00, 0x00, 0x70}, OpCode::ldstr, 5, 0, 0x70000001},
      {{0xFE, 0x16, 0x02, 0x00, 0x00, 0x1B}, OpCode::constrained_, 6, 0, 0x1B000002},
      {{0x2B, 0x00, 0x2A}, OpCode::br_s, 2, 0, 2},
      {{0x2B, 0xFE}, OpCode::br_s, 2, 0, 0},  // a loop onto itself
      {{0x38, 0x00, 0x00, 0x00, 0x00, 0x2A}, OpCode::br, 5, 0, 5},
  };
  for (const auto& c : cases) {
    auto in = decode_instruction(c.code, 0);
    ASSERT_TRUE(in) << in.error().to_string();
    EXPECT_EQ(in->opcode, c.opcode) << opcode_info(c.opcode).name;
    EXPECT_EQ(in->size, c.size) << opcode_info(c.opcode).name;
    EXPECT_EQ(in->integer, c.integer) << opcode_info(c.opcode).name;
    const auto kind = opcode_info(c.opcode).operand;
    if (kind == OperandKind::kShortBranch || kind == OperandKind::kBranch) {
      EXPECT_EQ(in->target, c.target_or_token);
    } else {
      EXPECT_EQ(in->token.value, c.target_or_token);
    }
  }
}

// Operands are little-endian: 0x3FC00000 is 1.5 and 0xC004000000000000 is -2.5. Both are exact in
// binary, so comparing with == is sound.
TEST(DecoderTest, Reals) {
  const std::vector<uint8_t> r4 = {0x22, 0x00, 0x00, 0xC0, 0x3F};
  const std::vector<uint8_t> r8 = {0x23, 0, 0, 0, 0, 0, 0, 0x04, 0xC0};
  EXPECT_EQ(decode_instruction(r4, 0)->real, 1.5);
  EXPECT_EQ(decode_instruction(r8, 0)->real, -2.5);
}

TEST(DecoderTest, SwitchTargets) {
  // switch (2 targets: +0, +1) ; nop ; ret
  const std::vector<uint8_t> code = {0x45, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x2A};
  auto in = decode_instruction(code, 0);
  ASSERT_TRUE(in) << in.error().to_string();
  // One opcode byte, four for the count and 2 * 4 for the targets make 13. Targets count from that
  // end, so +1 is 14, the last byte of the code.
  EXPECT_EQ(in->size, 13u);
  ASSERT_EQ(in->switch_count, 2u);
  EXPECT_EQ(switch_target(code, *in, 0), 13u);
  EXPECT_EQ(switch_target(code, *in, 1), 14u);
}

TEST(DecoderTest, MalformedCode) {
  // In the range cases the operand is complete but leads outside: br.s 0x05 goes to 2 + 5 = 7 in
  // two bytes of code, 0x80 to 2 - 128 = -126, and the last switch to 9 + 16 = 25. The count
  // 0xFFFFFFFF times four does not fit in 32 bits.
  const std::vector<std::vector<uint8_t>> bad = {
      {},                                 // nothing at offset 0
      {0x24},                             // unassigned opcode
      {0xFE},                             // two-byte opcode cut short
      {0xFE, 0x08},                       // unassigned two-byte opcode
      {0x20, 0x01, 0x02},                 // ldc.i4 operand cut short
      {0x2B, 0x05},                       // br.s beyond the code
      {0x2B, 0x80},                       // br.s before the code
      {0x45, 0xFF, 0xFF, 0xFF, 0xFF},     // switch count far beyond the code
      {0x45, 1, 0, 0, 0, 0x10, 0, 0, 0},  // switch target beyond the code
  };
  for (const auto& code : bad) EXPECT_FALSE(decode_instruction(code, 0)) << code.size();
  // An offset equal to the code size is already outside, even though the code is valid.
  const std::vector<uint8_t> one = {0x00};
  EXPECT_FALSE(decode_instruction(one, 1));
}

}  // namespace
}  // namespace ilvm
