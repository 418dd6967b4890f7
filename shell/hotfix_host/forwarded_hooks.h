#pragma once
// The lifecycle events a component adaptor forwards to its module object, by method name:
// OnCreate, OnEnable, OnFirstFrame, OnFrame, OnPhysicsStep, OnGui, OnDestroy,
// OnAppPause(bool), OnAppQuit; and calls by name (a delayed DoInvoke, a send-message such as
// a state behaviour's "OnStateMachineChanged" with its int) without an argument or with a
// bool or int one. Each run time's adaptor supplies `forward`; without a module method for a
// per-frame event the engine's base hook takes the adaptor off that phase's list.

#include <string_view>

#include "engine/core/component.h"

namespace Coldfix {

class ForwardedHooks : public engine::Component {
 public:
  engine::CallStatus call_method(std::string_view name, const engine::MessageValue& argument) override;

 protected:
  // Runs the module object's method of that name, with the argument as its one parameter
  // unless it is none (monostate; else a bool or an int); false when the module class has no
  // such method.
  virtual bool forward(std::string_view method, const engine::MessageValue& argument = {}) = 0;

  void on_create() override;
  void on_enable() override;
  void on_first_frame() override;
  void on_frame() override;
  void on_physics_step() override;
  void on_gui() override;
  void on_destroy() override;
  void on_app_pause(bool paused) override;
  void on_app_quit() override;
};

}  // namespace Coldfix
