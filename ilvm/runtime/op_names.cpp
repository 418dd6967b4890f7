/*
 * Indexes a table of names stringified from the list that numbers the operations, and answers "?"
 * beyond its end.
 */
#include "ilvm/runtime/ops.h"

#include <cstddef>

namespace ilvm {

const char* op_name(Op op) {
  static const char* const kNames[] = {
#define ILVM_OP_NAME(name, meaning) #name,
      ILVM_OPS(ILVM_OP_NAME)
#undef ILVM_OP_NAME
  };
  const auto i = static_cast<size_t>(op);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

}  // namespace ilvm
