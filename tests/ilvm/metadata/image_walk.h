// Visits everything a loaded image offers, the way the interpreter reads it:
// used by the corruption tests and the fuzz target to reach every accessor.
#pragma once

#include "ilvm/metadata/module_image.h"

namespace ilvm::test {

// Reads every row, member run, owner, name, signature, body and instruction.
// Returns the number of instructions decoded (so the work is not optimised away).
size_t walk_image(const ModuleImage& m);

}  // namespace ilvm::test
