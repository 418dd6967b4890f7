// The CIL opcodes, generated from opcodes.def: the enum, names, encodings,
// operand kinds and control flow of each instruction.
//
//   OpCode        dense enum, one value per instruction (OpCode::ldc_i4_s)
//   OperandKind   how the operand that follows the opcode is encoded
//   FlowKind      what the instruction does to control flow
//   OpCodeInfo    opcode_info(op): name, encoding, operand, flow
//   opcode_from_byte / opcode_from_fe   decoding the opcode bytes
#pragma once

#include <cstdint>
#include <optional>

namespace ilvm {

enum class OpCode : uint16_t {
#define ILVM_OPCODE(id, name, b1, b2, operand, flow) id,
#include "ilvm/metadata/opcodes.def"
};

inline constexpr int kOpCodeCount = 0
#define ILVM_OPCODE(id, name, b1, b2, operand, flow) +1
#include "ilvm/metadata/opcodes.def"
    ;

// Operand encodings (ECMA-335 III.1.2 and the operand names of the opcode table).
enum class OperandKind : uint8_t {
  kNone,         // no operand
  kI1,           // int8 (ShortInlineI)
  kU1,           // uint8 (unaligned., no.)
  kI4,           // int32 (InlineI)
  kI8,           // int64 (InlineI8)
  kR4,           // float32 (ShortInlineR)
  kR8,           // float64 (InlineR)
  kShortVar,     // uint8 argument or local number
  kVar,          // uint16 argument or local number
  kShortBranch,  // int8 offset from the next instruction
  kBranch,       // int32 offset from the next instruction
  kSwitch,       // uint32 count, then count int32 offsets from the end of the table
  kMethod,       // MethodDef, MemberRef or MethodSpec token
  kField,        // Field or MemberRef token
  kType,         // TypeDef, TypeRef or TypeSpec token
  kToken,        // any of the above (ldtoken)
  kString,       // user-string token 0x70xxxxxx
  kSig,          // StandAloneSig token (calli)
};

// Control flow after the instruction.
enum class FlowKind : uint8_t {
  kNext,        // falls through
  kBranch,      // always jumps
  kCondBranch,  // jumps or falls through
  kCall,        // calls, then falls through (jmp: does not return)
  kReturn,      // leaves the method or handler (ret, endfinally, endfilter)
  kThrow,       // throws
  kMeta,        // prefix or break: applies to what follows
};

struct OpCodeInfo {
  const char* name;     // "ldc.i4.s"
  uint8_t first_byte;   // 0xFE for two-byte opcodes, 0xFF for one-byte ones
  uint8_t second_byte;  // the opcode byte (after 0xFE for two-byte opcodes)
  OperandKind operand;
  FlowKind flow;
};

const OpCodeInfo& opcode_info(OpCode op);

// Decoding: the opcode of a single byte other than 0xFE, or of the byte
// after 0xFE; nullopt for unassigned bytes.
std::optional<OpCode> opcode_from_byte(uint8_t byte);
std::optional<OpCode> opcode_from_fe(uint8_t second_byte);

}  // namespace ilvm
