// Readable text of decoded signatures, for error messages, stack texts and
// matching members by signature: "System.Collections.Generic.List`1<System.Int32>",
// "System.String[]", "System.Int32&", "!0", "!!0".
//
//   type_text     one type
//   params_text   "(System.Int32, System.String&)" of a method signature
#pragma once

#include <string>

#include "ilvm/metadata/module_image.h"
#include "ilvm/metadata/signature.h"

namespace ilvm {

// The full name of a type of `module`'s signatures: primitives by their
// library names (System.Int32), nested types with '/', generic arguments in
// angle brackets, arrays as [] or [,], byrefs with '&', pointers with '*',
// type parameters as !n (of the type) and !!n (of the method).
std::string type_text(const ModuleImage& module, const TypeSig& type);

// The parameter list of a method signature, vararg extras after "...".
std::string params_text(const ModuleImage& module, const MethodSig& method);

}  // namespace ilvm
