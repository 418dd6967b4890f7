/*
 * Expands opcodes.def into an info table and inverts that table at compile time into two maps from
 * encoding byte to opcode, which the decoding functions index directly.
 */
#include "ilvm/metadata/opcodes.h"

#include <array>

namespace ilvm {
namespace {

// The enum expands the same list in the same order, so an OpCode's value is its index here.
constexpr OpCodeInfo kInfo[] = {
#define ILVM_OPCODE(id, name, b1, b2, operand, flow) {name, b1, b2, OperandKind::operand, FlowKind::flow},
#include "ilvm/metadata/opcodes.def"
};
static_assert(std::size(kInfo) == kOpCodeCount);

constexpr uint16_t kUnassigned = 0xFFFF;

// Byte -> opcode maps for the one-byte set and the 0xFE set.
struct Maps {
  std::array<uint16_t, 256> single{};
  std::array<uint16_t, 256> prefixed{};
  constexpr Maps() {
    single.fill(kUnassigned);
    prefixed.fill(kUnassigned);
    for (uint16_t i = 0; i < kOpCodeCount; ++i) {
      (kInfo[i].first_byte == 0xFE ? prefixed : single)[kInfo[i].second_byte] = i;
    }
  }
};
constexpr Maps kMaps;

std::optional<OpCode> lookup(uint16_t value) {
  if (value == kUnassigned) return std::nullopt;
  return static_cast<OpCode>(value);
}

}  // namespace

const OpCodeInfo& opcode_info(OpCode op) { return kInfo[static_cast<size_t>(op)]; }

std::optional<OpCode> opcode_from_byte(uint8_t byte) {
  // 0xFE opens a two-byte encoding; the byte after it goes to opcode_from_fe.
  if (byte == 0xFE) return std::nullopt;
  return lookup(kMaps.single[byte]);
}

std::optional<OpCode> opcode_from_fe(uint8_t second_byte) { return lookup(kMaps.prefixed[second_byte]); }

}  // namespace ilvm
