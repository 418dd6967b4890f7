/*
 * Maps each LoadErrorCode to a short fixed phrase; the views point at string literals, so they
 * stay valid for the whole program.
 */
#include "engine/io/load_result.h"

namespace engine {

std::string_view to_string(LoadErrorCode code) {
  switch (code) {
    case LoadErrorCode::kNotFound:
      return "not found";
    case LoadErrorCode::kBadName:
      return "bad name";
    case LoadErrorCode::kBadFormat:
      return "bad format";
    case LoadErrorCode::kTruncated:
      return "truncated";
    case LoadErrorCode::kTooLarge:
      return "too large";
    case LoadErrorCode::kUnknownKind:
      return "unknown kind";
    case LoadErrorCode::kWrongType:
      return "wrong type";
    case LoadErrorCode::kIoError:
      return "i/o error";
  }
  // Reached only by a value outside the listed enumerators, such as one made by a cast.
  return "unknown error";
}

}  // namespace engine
