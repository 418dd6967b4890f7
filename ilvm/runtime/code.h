// A method in the internal instruction form, as the translator leaves it.
//
//   EhClause   a protected range and its handler, in instruction indexes
//   CallSite   an interface or generic virtual call with its small per-type cache
//   Code       instructions, IL offsets, clauses, frame size
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ilvm/runtime/ops.h"
#include "ilvm/runtime/types.h"

namespace ilvm {

// One exception clause (ECMA-335 II.25.4.6), innermost first.
struct EhClause {
  enum class Kind : uint8_t { kCatch, kFilter, kFinally, kFault };
  Kind kind = Kind::kCatch;
  uint32_t try_begin = 0;          // first protected instruction
  uint32_t try_end = 0;            // one past the last
  uint32_t handler_begin = 0;      // first handler instruction
  uint32_t handler_end = 0;        // one past the last
  uint32_t filter_begin = 0;       // Filter: first instruction of the filter block
  TypeInfo* catch_type = nullptr;  // Catch: the type caught
  uint32_t slot = 0;               // Catch: where the exception goes (and stays for rethrow);
                                   // Filter: the exception, then the clause index;
                                   // Finally/Fault: return point, then the exception in flight
};

// A call resolved per receiver type, remembering the last few: a site that
// sees a handful of receiver types (an interface over a mixed array) stays
// off the type system's lookup.
struct CallSite {
  static constexpr size_t kWays = 4;
  MethodInfo* method = nullptr;            // the interface or generic virtual method called
  TypeInfo* cached_types[kWays] = {};      // receiver types seen, most recent first
  MethodInfo* cached_targets[kWays] = {};  // their implementations
};

struct Code {
  std::vector<Instr> instrs;                     // the instructions
  std::vector<uint32_t> il_offsets;              // IL offset of each instruction
  std::vector<EhClause> clauses;                 // exception clauses
  std::vector<int32_t> switch_targets;           // switch tables, instruction indexes
  std::vector<std::unique_ptr<CallSite>> sites;  // owned call sites
  uint32_t frame_slots = 0;                      // arguments + locals + temporaries
  uint32_t locals_begin = 0;                     // first local slot (zeroed on entry)
  uint32_t locals_end = 0;                       // one past the last
  std::vector<Slot> constants;                   // copied to slots locals_end.. on entry (methods with loops)
  bool writes_this = false;                      // stores to argument 0 or takes its address
  bool only_returns = false;                     // its one instruction is ret_void: constructions skip it
};

}  // namespace ilvm
