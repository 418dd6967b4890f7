// result.h — the one result type of every layer: a value, or the error that prevented it.
//
//   Result<T, E>      a T or an E, never both ([[nodiscard]]); implicit from either
//   Result<void, E>   success without a value, or an E
//   BASE_TRY          passes an error up to the caller, binds the value otherwise
//
// Each layer keeps its own error type E (engine::LoadError, ilvm::LoadError, ...) and names
// its results with an alias template over this one. E must differ from T, so that either
// can be returned as it is.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace base {

template <class T, class E>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, std::remove_cv_t<E>>,
                "a result's value and error types must differ");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Preconditions: ok() for the value, !ok() for the error.
  [[nodiscard]] T& value() & { return std::get<0>(state_); }
  [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  [[nodiscard]] const E& error() const { return std::get<1>(state_); }
  [[nodiscard]] E take_error() { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Precondition: !ok().
  [[nodiscard]] const E& error() const { return *error_; }
  [[nodiscard]] E take_error() { return std::move(*error_); }

 private:
  std::optional<E> error_;
};

}  // namespace base

#define BASE_CONCAT_(a, b) a##b
#define BASE_CONCAT(a, b) BASE_CONCAT_(a, b)

// BASE_TRY(auto x, expr): returns expr's error from the enclosing function, or declares x as
// expr's value. The enclosing function's result must be constructible from that error.
#define BASE_TRY(decl, expr)                                                                   \
  auto BASE_CONCAT(base_try_, __LINE__) = (expr);                                              \
  if (!BASE_CONCAT(base_try_, __LINE__)) return BASE_CONCAT(base_try_, __LINE__).take_error(); \
  decl = std::move(BASE_CONCAT(base_try_, __LINE__)).value()
