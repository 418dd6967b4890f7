/*
 * Turns the bytes at one IL offset into an Instruction: the opcode comes first, and its operand
 * kind then decides how many bytes follow and which field receives them. A single reader runs
 * through the whole decode, so its position serves both as the base of relative branches and as
 * the source of the instruction size. Switch deltas stay in the code after being checked, and
 * switch_target reads them again from there.
 */
#include "ilvm/metadata/il_decoder.h"

#include <bit>
#include <string>

namespace ilvm {
namespace {

// Reads the name through in.opcode, so it may be called only once the opcode has been stored.
LoadError truncated(const Instruction& in, uint32_t offset) {
  return load_error(std::string("truncated operand of ") + opcode_info(in.opcode).name + " at IL_" + to_hex(offset),
                    offset);
}

// The target arrives as a signed 64-bit value so that a jump before the start stays negative
// instead of wrapping to a large offset. A target equal to code_size is rejected too, since no
// instruction starts there.
LoadStatus check_target(const Instruction& in, int64_t target, size_t code_size) {
  if (target < 0 || target >= static_cast<int64_t>(code_size))
    return load_error(std::string(opcode_info(in.opcode).name) + " at IL_" + to_hex(in.offset) +
                          " branches outside the method (to " + std::to_string(target) + ")",
                      in.offset);
  return Ok{};
}

}  // namespace

LoadResult<Instruction> decode_instruction(Bytes code, uint32_t offset) {
  ByteReader r(code, offset);
  Instruction in;
  in.offset = offset;
  uint8_t byte = 0;
  if (offset >= code.size() || !r.read_u8(byte))
    return load_error("IL offset " + std::to_string(offset) + " lies past the end of the code", offset);
  std::optional<OpCode> op;
  if (byte == 0xFE) {
    uint8_t second = 0;
    if (!r.read_u8(second)) return load_error("truncated two-byte opcode at IL_" + to_hex(offset), offset);
    op = opcode_from_fe(second);
    if (!op) return load_error("unknown opcode 0xfe " + to_hex(second) + " at IL_" + to_hex(offset), offset);
  } else {
    op = opcode_from_byte(byte);
    if (!op) return load_error("unknown opcode " + to_hex(byte) + " at IL_" + to_hex(offset), offset);
  }
  in.opcode = *op;

  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  switch (opcode_info(in.opcode).operand) {
    case OperandKind::kNone:
      break;
    case OperandKind::kI1:
      if (!r.read_u8(u8)) return truncated(in, offset);
      // The cast to int8_t makes the widening sign-extend: 0xFF becomes -1 here, but 255 in the
      // unsigned case below.
      in.integer = static_cast<int8_t>(u8);
      break;
    case OperandKind::kU1:
    case OperandKind::kShortVar:
      if (!r.read_u8(u8)) return truncated(in, offset);
      in.integer = u8;
      break;
    case OperandKind::kVar:
      if (!r.read_u16(u16)) return truncated(in, offset);
      in.integer = u16;
      break;
    case OperandKind::kI4:
      if (!r.read_u32(u32)) return truncated(in, offset);
      in.integer = static_cast<int32_t>(u32);
      break;
    case OperandKind::kI8:
      if (!r.read_u64(u64)) return truncated(in, offset);
      in.integer = static_cast<int64_t>(u64);
      break;
    case OperandKind::kR4:
      if (!r.read_u32(u32)) return truncated(in, offset);
      in.real = std::bit_cast<float>(u32);
      break;
    case OperandKind::kR8:
      if (!r.read_u64(u64)) return truncated(in, offset);
      in.real = std::bit_cast<double>(u64);
      break;
    case OperandKind::kShortBranch: {
      if (!r.read_u8(u8)) return truncated(in, offset);
      // The reader already stands after the operand, and deltas count from there. A two-byte
      // branch at offset 10 with operand 0xFE gives 12 - 2 = 10, a jump to itself.
      const int64_t target = static_cast<int64_t>(r.position()) + static_cast<int8_t>(u8);
      ILVM_META_TRY(Ok ok, check_target(in, target, code.size()));
      (void)ok;
      in.target = static_cast<uint32_t>(target);
      break;
    }
    case OperandKind::kBranch: {
      if (!r.read_u32(u32)) return truncated(in, offset);
      const int64_t target = static_cast<int64_t>(r.position()) + static_cast<int32_t>(u32);
      ILVM_META_TRY(Ok ok, check_target(in, target, code.size()));
      (void)ok;
      in.target = static_cast<uint32_t>(target);
      break;
    }
    case OperandKind::kSwitch: {
      if (!r.read_u32(in.switch_count)) return truncated(in, offset);
      in.switch_table = static_cast<uint32_t>(r.position());
      // Dividing the remaining bytes avoids a product that could overflow for a huge count. With
      // 10 bytes left, at most 2 targets are accepted.
      if (in.switch_count > r.remaining() / 4 || !r.skip(static_cast<size_t>(in.switch_count) * 4))
        return truncated(in, offset);
      // Switch deltas count from the end of the table. A one-byte opcode at offset 0 with 3
      // targets has its table at 5 and its base at 5 + 12 = 17.
      const int64_t base = static_cast<int64_t>(r.position());
      for (uint32_t i = 0; i < in.switch_count; ++i) {
        const auto delta = static_cast<int32_t>(read_u32_le(code.data() + in.switch_table + 4 * i));
        ILVM_META_TRY(Ok ok, check_target(in, base + delta, code.size()));
        (void)ok;
      }
      break;
    }
    case OperandKind::kMethod:
    case OperandKind::kField:
    case OperandKind::kType:
    case OperandKind::kToken:
    case OperandKind::kString:
    case OperandKind::kSig:
      if (!r.read_u32(u32)) return truncated(in, offset);
      in.token = Token(u32);
      break;
  }
  in.size = static_cast<uint32_t>(r.position() - offset);
  return in;
}

// Needs the same code span that the switch was decoded from and an index below switch_count.
// Nothing is checked here, because decode_instruction has already tested the table and its
// targets.
uint32_t switch_target(Bytes code, const Instruction& instruction, uint32_t index) {
  const uint32_t base = instruction.switch_table + 4 * instruction.switch_count;
  const auto delta = static_cast<int32_t>(read_u32_le(code.data() + instruction.switch_table + 4 * index));
  return static_cast<uint32_t>(static_cast<int64_t>(base) + delta);
}

}  // namespace ilvm
