#pragma once
// A module delegate as one of the engine's own callback types (engine::UiEvent listeners,
// engine::TweenAction, engine::TweenIntGetter, ...): the domain turns the delegate into a
// host callable through the converter registered for its type (or a registered shape),
// and this carries the engine's arguments in and the module's result out.
//
//   module_callback<Target>(host, handle)   empty when the domain has no converter or
//                                           shape for the delegate; the callback keeps
//                                           its own hold on the delegate and the domain
//   DomainObject                            an object argument held in the domain: a module
//                                           object, or a host object such as the drag component
//   module_delegate(callback)               the delegate a callback made here carries; 0 for
//                                           any other callable, so a field reads back what
//                                           the module stored
//
// Arguments: int, unsigned, float, bool, texts, DomainObject, engine objects (as the
// managed object standing for them) and the engine values of engine_values.h (operations,
// track entries: the same module object the module was given for them); results: none,
// int, float, bool. The engine side
// never sees an exception: a module exception or an argument the module does not take is
// logged as an error line, and a callback with a result then gives its zero value.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "ilvm/runtime/domain.h"
#include "shell/hotfix_host/ilvm_host.h"

namespace Coldfix {

struct DomainObject {
  std::uint32_t handle = 0;  // held by whoever passes it; 0 for null
};

namespace detail {

// One call's arguments on their way in; the values held for it are let go after the call.
class Crossing {
 public:
  explicit Crossing(IlvmHost& host) : host_(host) {}
  ~Crossing() {
    for (std::uint32_t h : holds_) host_.domain().release(h);
  }
  Crossing(const Crossing&) = delete;
  Crossing& operator=(const Crossing&) = delete;

  IlvmHost& host() { return host_; }
  std::uint32_t hold(std::uint32_t handle) {
    if (handle != 0) holds_.push_back(handle);
    return handle;
  }

 private:
  IlvmHost& host_;
  std::vector<std::uint32_t> holds_;
};

inline ilvm::Value to_value(Crossing&, int v) { return ilvm::Value::of(static_cast<std::int32_t>(v)); }
inline ilvm::Value to_value(Crossing&, unsigned v) { return ilvm::Value::of(static_cast<std::uint32_t>(v)); }
inline ilvm::Value to_value(Crossing&, float v) { return ilvm::Value::of(v); }
inline ilvm::Value to_value(Crossing&, bool v) { return ilvm::Value::of(v); }
inline ilvm::Value to_value(Crossing&, const std::string& v) { return ilvm::Value::of(v); }
inline ilvm::Value to_value(Crossing&, DomainObject v) {
  return v.handle == 0 ? ilvm::Value::null() : ilvm::Value::object(v.handle);
}

template <class T>
requires std::is_base_of_v<engine::Object, T> ilvm::Value to_value(Crossing& crossing, T* v) {
  return to_value(crossing, DomainObject{crossing.host().handle_for(v)});
}

// An engine value handed by reference; null when nothing shares it (a value on the stack).
template <class T>
requires(std::is_base_of_v<engine::OperationHandle, T> || std::is_same_v<T, engine::TrackEntry>) ilvm::Value
    to_value(Crossing& crossing, T& v) {
  using Family = std::conditional_t<std::is_same_v<T, engine::TrackEntry>, engine::TrackEntry, engine::OperationHandle>;
  const std::shared_ptr<Family> shared = static_cast<Family&>(v).weak_from_this().lock();
  return to_value(crossing, DomainObject{crossing.hold(crossing.host().hold_value(engine_value(shared)))});
}

template <class R>
R from_value(const ilvm::Value& v) {
  if constexpr (std::is_same_v<R, float>)
    return static_cast<float>(v.real);
  else
    return static_cast<R>(v.integer);
}

// Releases its hold on the delegate once the last copy of the callback is gone.
class HeldDelegate {
 public:
  HeldDelegate(std::shared_ptr<IlvmHost> host, std::uint32_t handle) : host_(std::move(host)), handle_(handle) {}
  ~HeldDelegate() { host_->domain().release(handle_); }
  HeldDelegate(const HeldDelegate&) = delete;
  HeldDelegate& operator=(const HeldDelegate&) = delete;

  IlvmHost& host() const { return *host_; }
  std::uint32_t handle() const { return handle_; }

 private:
  std::shared_ptr<IlvmHost> host_;
  std::uint32_t handle_;
};

// The callable a module callback is, named so that the delegate can be found in it again.
template <class R, class... Args>
class ModuleCall {
 public:
  ModuleCall(std::shared_ptr<HeldDelegate> held, ilvm::HostCallback call)
      : held_(std::move(held)), call_(std::move(call)) {}

  R operator()(Args... args) const {
    Crossing crossing(held_->host());
    const ilvm::CallResult result = call_({to_value(crossing, std::forward<Args>(args))...});
    if (!result) IlvmHost::log_exception("module callback", result.error());
    if constexpr (!std::is_void_v<R>) return result ? from_value<R>(*result) : R{};
  }
  std::uint32_t delegate() const { return held_->handle(); }

 private:
  std::shared_ptr<HeldDelegate> held_;
  ilvm::HostCallback call_;
};

template <class Target>
struct CallbackMaker;

template <class R, class... Args>
struct CallbackMaker<std::function<R(Args...)>> {
  static std::function<R(Args...)> make(const std::shared_ptr<IlvmHost>& host, std::uint32_t handle) {
    const std::uint32_t own = host->domain().hold(handle);
    ilvm::HostCallback call = host->domain().convert_delegate(own);
    if (!call) {
      host->domain().release(own);
      return {};
    }
    return ModuleCall<R, Args...>(std::make_shared<HeldDelegate>(host, own), std::move(call));
  }
  static std::uint32_t delegate_of(const std::function<R(Args...)>& callback) {
    const auto* call = callback.template target<ModuleCall<R, Args...>>();
    return call != nullptr ? call->delegate() : 0;
  }
};

}  // namespace detail

template <class Target>
Target module_callback(const std::shared_ptr<IlvmHost>& host, std::uint32_t handle) {
  return detail::CallbackMaker<Target>::make(host, handle);
}

template <class Target>
std::uint32_t module_delegate(const Target& callback) {
  return detail::CallbackMaker<Target>::delegate_of(callback);
}

}  // namespace Coldfix
