// result.h — the result type of the release tools' library code.
//
//   Result<T>   a value or an error message that says what went wrong
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tools {

struct Error {
  std::string message;  // one line, names the file or field at fault
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

struct Done {};  // the value of a Result that carries nothing

}  // namespace tools
