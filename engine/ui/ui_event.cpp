/*
 * Turns a stored target and method name into a call on the live component, logging a refusal so
 * the invoking loop carries on.
 */
#include "engine/ui/ui_event.h"

namespace engine::detail {

void invoke_persistent(const PersistentCall& call, const MessageValue& argument) {
  Component* target = call.target.get();
  if (target == nullptr) return;
  const CallStatus status = target->call_method(call.method, argument);
  if (status != CallStatus::called) {
    log_error("UiEvent: " + target->name() + " cannot take the call to \"" + call.method +
              "\": " + std::string(to_string(status)));
  }
}

}  // namespace engine::detail
