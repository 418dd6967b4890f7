// load_result.h — the result of every engine/io operation: a value or a LoadError.
//
//   LoadErrorCode   what kind of failure (not found, bad format, truncated, ...)
//   LoadError       code plus a message that names the file, asset or field
//   LoadResult<T>   value or error; LoadResult<void> for operations without a value
//
// Nothing in engine/io throws to its caller: bad input comes back as a LoadError.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace engine {

// ---- Errors -----------------------------------------------------------------

enum class LoadErrorCode {
  kNotFound,     // no such file, resource, asset, type or field
  kBadName,      // a name that may not be used (empty, absolute, "..", too long)
  kBadFormat,    // bytes or JSON that are not what the format says
  kTruncated,    // data ends before the format says it does
  kTooLarge,     // a length beyond what the input can hold or a limit allows
  kUnknownKind,  // no loader for an asset kind
  kWrongType,    // the asset or value exists but is of another type
  kIoError,      // the operating system refused a read or write
};

std::string_view to_string(LoadErrorCode code);

struct LoadError {
  LoadErrorCode code;   // kind of failure
  std::string message;  // one line for the log, naming what failed
};

// ---- Results ----------------------------------------------------------------

template <class T>
using LoadResult = base::Result<T, LoadError>;

inline LoadError load_error(LoadErrorCode code, std::string message) { return LoadError{code, std::move(message)}; }

}  // namespace engine
