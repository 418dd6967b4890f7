// Decoding one IL instruction at a time from a method's code, checked:
// truncated operands, unknown opcodes and branch targets outside the code are
// errors, never reads past the end.
//
//   Instruction          opcode, position, size and the decoded operand
//   decode_instruction   code + offset -> Instruction
//   switch_target        the i-th target of a decoded switch
#pragma once

#include <cstdint>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/load_result.h"
#include "ilvm/metadata/opcodes.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

struct Instruction {
  OpCode opcode = OpCode::nop;
  uint32_t offset = 0;  // of the first opcode byte
  uint32_t size = 0;    // opcode and operand bytes; next instruction at offset + size
  // The operand, by opcode_info(opcode).operand:
  int64_t integer = 0;        // I1, U1, I4, I8, ShortVar, Var (sign- or zero-extended)
  double real = 0;            // R4 (widened), R8
  Token token;                // Method, Field, Type, Token, String, Sig
  uint32_t target = 0;        // ShortBranch, Branch: absolute IL offset of the target
  uint32_t switch_count = 0;  // Switch: number of targets
  uint32_t switch_table = 0;  // Switch: IL offset of the first int32 delta
};

// Decodes the instruction at `offset` of `code`. Branch and switch targets are
// checked to lie inside `code`; IL offsets in errors are relative to `code`.
LoadResult<Instruction> decode_instruction(Bytes code, uint32_t offset);

// Absolute target `index` (< switch_count) of a switch decoded from `code`.
uint32_t switch_target(Bytes code, const Instruction& instruction, uint32_t index);

}  // namespace ilvm
