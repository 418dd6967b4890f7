// result.h — the result type of the release tools' library code.
//
//   Error       the message that says what went wrong, naming the file or field at fault
//   Result<T>   a value or an Error
//   Done        the value of a Result that carries nothing
#pragma once

#include <string>

#include "base/result.h"

namespace tools {

// A tool's error is its one-line message; its own type keeps Result<std::string> apart from it.
struct Error : std::string {};

template <typename T>
using Result = base::Result<T, Error>;

struct Done {};

}  // namespace tools
