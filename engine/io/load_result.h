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
#include <variant>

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
class [[nodiscard]] LoadResult {
 public:
  LoadResult(T value) : state_(std::move(value)) {}            // NOLINT: implicit by design
  LoadResult(LoadError error) : state_(std::move(error)) {}    // NOLINT: implicit by design

  explicit operator bool() const { return state_.index() == 0; }
  bool ok() const { return state_.index() == 0; }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const LoadError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, LoadError> state_;
};

template <>
class [[nodiscard]] LoadResult<void> {
 public:
  LoadResult() = default;
  LoadResult(LoadError error) : error_(std::move(error)), failed_(true) {}  // NOLINT: implicit

  explicit operator bool() const { return !failed_; }
  bool ok() const { return !failed_; }
  const LoadError& error() const { return error_; }

 private:
  LoadError error_{LoadErrorCode::kNotFound, {}};
  bool failed_ = false;
};

inline LoadError load_error(LoadErrorCode code, std::string message) {
  return LoadError{code, std::move(message)};
}

}  // namespace engine
