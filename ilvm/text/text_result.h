// Results of the text layer: a value or a failure that says which exception
// the interpreted program sees and with which message.
//
//   TextError    - the exception kind a failure maps to
//   TextFailure  - kind plus the message the program can read from Message
//   TextResult   - value or failure, never both
#pragma once

#include <string>

#include "base/result.h"

namespace ilvm::text {

// Kinds of failure; the runtime raises the matching exception.
enum class TextError {
  kFormat,    // FormatException
  kOverflow,  // OverflowException
};

struct TextFailure {
  TextError error;      // which exception
  std::string message;  // its Message, as the standard library words it
};

// A value or a failure. Check ok() before value(). The text layer calls its error the
// failure: the exception the program is about to see.
template <typename T>
class [[nodiscard]] TextResult : public base::Result<T, TextFailure> {
 public:
  using base::Result<T, TextFailure>::Result;

  [[nodiscard]] const TextFailure& failure() const { return this->error(); }
};

// Messages shared by several parts of the layer.
inline constexpr const char* kBadFormatSpecifier = "Format specifier was invalid.";
inline constexpr const char* kBadInputString = "Input string was not in a correct format.";

inline TextFailure format_failure(const char* message) { return {TextError::kFormat, message}; }

}  // namespace ilvm::text
