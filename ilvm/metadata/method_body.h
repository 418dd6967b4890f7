// Method bodies (ECMA-335 II.25.4): tiny and fat headers, the IL bytes and the
// exception-handling clauses of the extra data sections.
//
//   ExceptionClause   one try block and its handler, offsets in IL bytes
//   MethodBody        header facts, code span, clauses
//   parse_method_body bytes at the body's RVA -> MethodBody
#pragma once

#include <cstdint>
#include <vector>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/load_result.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

// Kinds of handler (II.25.4.6).
enum class ClauseKind : uint8_t {
  kCatch = 0,   // typed catch: class_token
  kFilter = 1,  // filter block at filter_offset, then handler
  kFinally = 2,
  kFault = 4,
};

struct ExceptionClause {
  ClauseKind kind = ClauseKind::kCatch;
  uint32_t try_offset = 0;      // first IL byte of the protected block
  uint32_t try_length = 0;      // bytes
  uint32_t handler_offset = 0;  // first IL byte of the handler
  uint32_t handler_length = 0;  // bytes
  Token class_token;            // Catch: TypeDef, TypeRef or TypeSpec of the caught type
  uint32_t filter_offset = 0;   // Filter: first IL byte of the filter block
};

struct MethodBody {
  uint16_t max_stack = 8;                // tiny bodies: 8
  bool init_locals = false;              // zero the locals on entry
  Token local_signature;                 // StandAloneSig token, null when there are no locals
  Bytes code;                            // the IL bytes (a view into the module)
  std::vector<ExceptionClause> clauses;  // in file order: inner blocks before outer ones
};

// Decodes a body starting at `data[0]`; `data` runs to the end of the section.
// Clause ranges are checked against the code size. `file_offset` is where
// `data` starts in the file, for errors.
LoadResult<MethodBody> parse_method_body(Bytes data, uint64_t file_offset);

}  // namespace ilvm
