// Method body headers and exception sections, from hand-made bytes.
#include <gtest/gtest.h>

#include <vector>

#include "ilvm/metadata/method_body.h"

namespace ilvm {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A fat header (flags 0x3 | more sections | init locals, size 3), max stack 4,
// `code_size` nops, then the given data sections.
std::vector<uint8_t> fat_body(uint32_t code_size, const std::vector<uint8_t>& sections, bool more = true) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(0x13 | (more ? 0x08 : 0)), 0x30, 4, 0};
  put32(b, code_size);
  put32(b, 0x11000001);
  b.insert(b.end(), code_size, 0x00);
  while (b.size() % 4 != 0) b.push_back(0);
  b.insert(b.end(), sections.begin(), sections.end());
  return b;
}

TEST(MethodBodyTest, TinyHeader) {
  const std::vector<uint8_t> bytes = {(3 << 2) | 0x2, 0x16, 0x17, 0x2A, 0xFF};
  auto body = parse_method_body(bytes, 0);
  ASSERT_TRUE(body) << body.error().to_string();
  EXPECT_EQ(body->code.size(), 3u);
  EXPECT_EQ(body->max_stack, 8);
  EXPECT_TRUE(body->local_signature.is_null());
  EXPECT_TRUE(body->clauses.empty());
}

TEST(MethodBodyTest, FatHeaderWithSmallAndFatClauses) {
  // Small section: one catch clause; then a fat section: one finally clause.
  std::vector<uint8_t> sections = {0x01 | 0x80, 16, 0, 0, 0, 0, 1, 0, 2, 3, 0, 4, 0x05, 0x00, 0x00, 0x01};
  std::vector<uint8_t> fat = {0x01 | 0x40, 28, 0, 0};
  put32(fat, 2);  // finally
  put32(fat, 0);
  put32(fat, 6);
  put32(fat, 6);
  put32(fat, 3);
  put32(fat, 0);
  sections.insert(sections.end(), fat.begin(), fat.end());
  auto body = parse_method_body(fat_body(10, sections), 0);
  ASSERT_TRUE(body) << body.error().to_string();
  EXPECT_EQ(body->max_stack, 4);
  EXPECT_TRUE(body->init_locals);
  EXPECT_EQ(body->local_signature.value, 0x11000001u);
  EXPECT_EQ(body->code.size(), 10u);
  ASSERT_EQ(body->clauses.size(), 2u);
  EXPECT_EQ(body->clauses[0].kind, ClauseKind::kCatch);
  EXPECT_EQ(body->clauses[0].try_offset, 1u);
  EXPECT_EQ(body->clauses[0].try_length, 2u);
  EXPECT_EQ(body->clauses[0].handler_offset, 3u);
  EXPECT_EQ(body->clauses[0].handler_length, 4u);
  EXPECT_EQ(body->clauses[0].class_token.value, 0x01000005u);
  EXPECT_EQ(body->clauses[1].kind, ClauseKind::kFinally);
  EXPECT_EQ(body->clauses[1].handler_offset, 6u);
}

TEST(MethodBodyTest, MalformedBodies) {
  const std::vector<uint8_t> small_clause_outside = {0x01, 16, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> odd_section = {0x01, 10, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> bad_kind = {0x01, 16, 0, 0, 3, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> endless = {0x80, 4, 0, 0, 0x80, 4, 0, 0};
  std::vector<std::vector<uint8_t>> cases = {
      {},                                             // nothing
      {0x01},                                         // neither tiny nor fat
      {(9 << 2) | 0x2, 0, 0},                         // tiny code past the end
      {0x13, 0x30, 4, 0, 100, 0, 0, 0, 0, 0, 0, 0},   // fat code past the end
      {0x13, 0x10, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},     // header size below 12
      {0x13, 0x30, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0x06},  // locals token of the wrong table
      fat_body(4, small_clause_outside),
      fat_body(4, odd_section),
      fat_body(4, bad_kind),
      fat_body(4, {}),       // more sections announced, none there
      fat_body(4, endless),  // section chain that runs out
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto body = parse_method_body(cases[i], 0x200);
    EXPECT_FALSE(body) << "case " << i;
    if (!body) {
      EXPECT_GE(body.error().offset, 0x200u) << "case " << i;
    }
  }
}

}  // namespace
}  // namespace ilvm
