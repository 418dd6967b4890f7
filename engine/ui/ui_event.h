// ui_event.h — editor-bindable events with no argument or one argument.
//
//   PersistentCall  a listener named in prefab data: target component and method name,
//                   called through the target's named-method table
//   UiEvent<>       an event without arguments (button clicks)
//   UiEvent<T>      an event with one argument (slider values); T must fit MessageValue
//                   for persistent calls
//
// invoke() calls the persistent listeners in order, then the code listeners in the order
// added. Listeners added or removed during an invoke take effect from the next one. A
// persistent call whose target is gone is skipped; one whose method is missing is
// logged as an error. An event with no listeners does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/named_methods.h"
#include "engine/core/object.h"
#include "engine/io/editor_struct.h"

namespace engine {

struct PersistentCall : EditorStruct {
  Handle<Component> target;  // component whose method is called
  std::string method;        // name in its method table
};

using ListenerId = std::uint32_t;

namespace detail {
// Calls one persistent listener; logs when the method is missing or does not fit.
void invoke_persistent(const PersistentCall& call, const MessageValue& argument);
}  // namespace detail

template <class... Args>
class UiEvent {
  static_assert(sizeof...(Args) <= 1, "events carry no argument or one");

 public:
  using Listener = std::function<void(Args...)>;

  // ---- Code listeners ----
  ListenerId add_listener(Listener listener) {
    listeners_.push_back({next_id_, std::move(listener)});
    return next_id_++;
  }
  void remove_listener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& entry) { return entry.id == id; });
  }
  void remove_all_listeners() { listeners_.clear(); }

  // ---- Persistent listeners ----
  void add_persistent_listener(Component& target, std::string method) {
    persistent_.push_back(PersistentCall{{}, Handle<Component>(&target), std::move(method)});
  }
  const std::vector<PersistentCall>& persistent_calls() const { return persistent_; }
  void set_persistent_calls(std::vector<PersistentCall> calls) { persistent_ = std::move(calls); }

  std::size_t listener_count() const { return listeners_.size() + persistent_.size(); }
  bool empty() const { return listener_count() == 0; }

  void invoke(Args... args) const {
    const std::vector<PersistentCall> persistent = persistent_;
    for (const PersistentCall& call : persistent) detail::invoke_persistent(call, message_value(args...));
    const std::vector<Entry> listeners = listeners_;
    for (const Entry& entry : listeners) entry.listener(args...);
  }

 private:
  struct Entry {
    ListenerId id;      // for remove_listener
    Listener listener;  // the code to run
  };

  static MessageValue message_value() { return {}; }
  template <class T>
  static MessageValue message_value(const T& value) {
    return MessageValue(value);
  }

  std::vector<PersistentCall> persistent_;  // from prefab data
  std::vector<Entry> listeners_;            // added in code
  ListenerId next_id_ = 1;
};

}  // namespace engine
