// The compiler's debug file: sequence points mapping IL offsets to source
// lines, for stack texts. mcs -debug writes a symbol file of its own format
// next to the module ("<module>.mdb", version 50.0): a header of table
// offsets, a source file table, and per method a line-number program in the
// style of DWARF's (special opcodes with a line base, line range and opcode
// base given in the header) followed by one column per row. Portable PDB
// files are recognised and refused with a message saying so.
//
//   SequencePoint   IL offset -> document, line, column
//   DebugSymbols    load(bytes) -> points per method; find(method, il offset)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/heaps.h"
#include "ilvm/metadata/load_result.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

struct SequencePoint {
  uint32_t il_offset = 0;  // first IL byte the point covers
  uint32_t document = 0;   // index into DebugSymbols::documents()
  uint32_t line = 0;       // 1-based source line
  uint32_t column = 0;     // 1-based, 0 when unknown
  bool hidden = false;     // compiler-generated code without a source line
};

class DebugSymbols {
 public:
  // Parses a debug file. `module_mvid`, when given, must match the file's
  // module id (a stale debug file is refused).
  static LoadResult<DebugSymbols> load(Bytes bytes, const Guid* module_mvid = nullptr);

  // Source file names, as the compiler recorded them.
  [[nodiscard]] const std::vector<std::string>& documents() const { return documents_; }
  // Sequence points of a method, by IL offset ascending; empty when unknown.
  [[nodiscard]] const std::vector<SequencePoint>& points_of(Token method) const;
  // The point that covers `il_offset`: the last non-hidden point at or before
  // it; nullptr when none.
  [[nodiscard]] const SequencePoint* find(Token method, uint32_t il_offset) const;

 private:
  friend class MdbReader;
  std::vector<std::string> documents_;
  std::unordered_map<uint32_t, std::vector<SequencePoint>> methods_;  // by MethodDef token
};

}  // namespace ilvm
