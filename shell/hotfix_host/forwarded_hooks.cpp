/*
 * Passes the component's lifecycle events and calls by name to the run time's forward. Frame,
 * physics and GUI hooks fall back to the engine's base hook when forward reports no module method;
 * the other hooks ignore its answer, so a missing method there has no effect.
 */
#include "shell/hotfix_host/forwarded_hooks.h"

namespace Coldfix {

void ForwardedHooks::on_create() { forward("OnCreate"); }
void ForwardedHooks::on_enable() { forward("OnEnable"); }
void ForwardedHooks::on_first_frame() { forward("OnFirstFrame"); }
void ForwardedHooks::on_frame() {
  if (!forward("OnFrame")) Component::on_frame();
}
void ForwardedHooks::on_physics_step() {
  if (!forward("OnPhysicsStep")) Component::on_physics_step();
}
void ForwardedHooks::on_gui() {
  if (!forward("OnGui")) Component::on_gui();
}
void ForwardedHooks::on_destroy() { forward("OnDestroy"); }
void ForwardedHooks::on_app_pause(bool paused) { forward("OnAppPause", paused); }
void ForwardedHooks::on_app_quit() { forward("OnAppQuit"); }

engine::CallStatus ForwardedHooks::call_method(std::string_view name, const engine::MessageValue& argument) {
  // An argument of another kind never reaches forward, and the base class alone decides that
  // call's status.
  const bool forwarded = std::holds_alternative<std::monostate>(argument) || std::holds_alternative<bool>(argument) ||
                         std::holds_alternative<int>(argument);
  if (!forwarded) return Component::call_method(name, argument);
  return forward(name, argument) ? engine::CallStatus::called : engine::CallStatus::no_method;
}

}  // namespace Coldfix
