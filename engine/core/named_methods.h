// named_methods.h — methods a component offers to be called by name.
//
//   MessageValue       the one optional argument of a call by name
//   CallStatus         what happened to a call
//   MethodTable        a component type's table: name -> method with zero or one argument
//   SendMessageOptions whether send-message logs an error when no component has the method
//
// A component type publishes its table by overriding Component::method_table():
//
//   const engine::MethodTable* method_table() const override {
//     static const engine::MethodTable table = engine::MethodTable{}
//         .add("DelayUse", &CameraManualController::DelayUse)
//         .add("ReceiveMessage", &CameraManualController::ReceiveMessage);
//     return &table;
//   }
//
// Delayed calls (Component::call_later) and send-message (SceneObject::send_message)
// look names up there. A component whose methods are not known at compile time (an
// adaptor for interpreted code) overrides Component::call_method instead.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Component;

using MessageValue = std::variant<std::monostate, bool, int, std::int64_t, float, double, std::string>;

enum class CallStatus {
  called,          // the method ran
  no_method,       // no method of that name
  wrong_argument,  // the method exists but the argument does not fit its parameter
};

enum class SendMessageOptions { require_receiver, dont_require_receiver };

std::string_view to_string(CallStatus status);

class MethodTable {
 public:
  using Invoker = std::function<CallStatus(Component&, const MessageValue&)>;

  // A method without parameters; an argument given to it is ignored, and so is what
  // the method returns.
  template <class T, class Result>
  MethodTable& add(std::string name, Result (T::*method)()) {
    return add_invoker(std::move(name), [method](Component& self, const MessageValue&) {
      (static_cast<T&>(self).*method)();
      return CallStatus::called;
    });
  }
  template <class T, class Result>
  MethodTable& add(std::string name, Result (T::*method)() const) {
    return add_invoker(std::move(name), [method](Component& self, const MessageValue&) {
      (static_cast<const T&>(self).*method)();
      return CallStatus::called;
    });
  }

  // A method with one parameter; the argument must hold that type (numbers convert
  // to wider or floating types: int -> int64, float, double; float -> double).
  template <class T, class Result, class Parameter>
  MethodTable& add(std::string name, Result (T::*method)(Parameter)) {
    return add_invoker(std::move(name), [method](Component& self, const MessageValue& argument) {
      std::optional<std::remove_cvref_t<Parameter>> value = argument_as<std::remove_cvref_t<Parameter>>(argument);
      if (!value) return CallStatus::wrong_argument;
      (static_cast<T&>(self).*method)(*value);
      return CallStatus::called;
    });
  }

  // Any other invoker under a name (adaptors for code known only at run time).
  MethodTable& add_invoker(std::string name, Invoker invoke) {
    entries_.push_back({std::move(name), std::move(invoke)});
    return *this;
  }

  // Calls the method named `name` on `self`, which must be of the table's type.
  CallStatus call(Component& self, std::string_view name, const MessageValue& argument) const;
  bool has(std::string_view name) const;

 private:
  struct Entry {
    std::string name;  // as called
    Invoker invoke;    // casts and calls
  };

  template <class Value>
  static std::optional<Value> argument_as(const MessageValue& argument) {
    if (const Value* exact = std::get_if<Value>(&argument)) return *exact;
    if constexpr (std::is_arithmetic_v<Value> && !std::is_same_v<Value, bool>) {
      if (const int* i = std::get_if<int>(&argument)) return static_cast<Value>(*i);
      if constexpr (std::is_floating_point_v<Value>) {
        if (const float* f = std::get_if<float>(&argument)) return static_cast<Value>(*f);
      }
    }
    return std::nullopt;
  }

  std::vector<Entry> entries_;
};

}  // namespace engine
