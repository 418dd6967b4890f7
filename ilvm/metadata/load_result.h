// Result values of the loader: every parse step returns either its value or a
// LoadError that says what was wrong and where in the input it was found.
//
//   LoadError       message plus byte offset in the input
//   LoadResult<T>   value or LoadError ([[nodiscard]])
//   LoadStatus      LoadResult without a value
//   ILVM_META_TRY   passes an error up, binds the value otherwise
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/result.h"

namespace ilvm {

// What was wrong with the input, and at which byte offset of it.
struct LoadError {
  std::string message;  // e.g. "TypeDef row 3: Extends index out of range"
  uint64_t offset = 0;  // byte offset in the input the message refers to

  // "<message> (at offset 0x1a4)"
  [[nodiscard]] std::string to_string() const;
};

// Placeholder value of a result that only reports success.
struct Ok {};

// Either a value or the error that prevented it.
template <class T>
using LoadResult = base::Result<T, LoadError>;

using LoadStatus = LoadResult<Ok>;

// "0x1a4": offsets and values in error texts.
std::string to_hex(uint64_t value);

// Makes a LoadError; the usual way to fail inside the loader.
inline LoadError load_error(std::string message, uint64_t offset) { return LoadError{std::move(message), offset}; }

}  // namespace ilvm

// ILVM_META_TRY(auto x, expr): returns expr's error from the enclosing
// function, or declares x as expr's value.
#define ILVM_META_TRY(decl, expr) BASE_TRY(decl, expr)
