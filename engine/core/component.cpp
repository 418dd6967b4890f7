/*
 * Connects a component to its object and world. Enabling, routines and delayed calls are handed to
 * state the world holds, keyed by this component or its id, so most calls here need the component
 * to be attached to an object first.
 */
#include "engine/core/component.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
const std::string& Component::name() const { return object_->name(); }

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before attachment only the flag is stored. Afterwards the lifecycle compares the effective
  // state, since an enabled component on an inactive object is still not active.
  if (object_ != nullptr) object_->world().lifecycle_.refresh_enabled(*this);
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroying_ && object_ != nullptr && object_->active_in_hierarchy();
}

// The base per-frame hooks only run for types that do not override them.
void Component::on_frame() { world().lifecycle_.mark_unused(*this, FrameHook::frame); }
void Component::on_physics_step() { world().lifecycle_.mark_unused(*this, FrameHook::physics_step); }
void Component::on_late_frame() { world().lifecycle_.mark_unused(*this, FrameHook::late_frame); }
void Component::on_gui() { world().lifecycle_.mark_unused(*this, FrameHook::gui); }

// ---- Routines --------------------------------------------------------------------------------

RoutineHandle Component::start_routine(Routine routine) {
  if (destroying_) {
    log_warning("start_routine on \"" + name() + "\", which is being destroyed: the routine is not started");
    return {};
  }
  // The routine is filed under this component's id, the same key stop_all_routines uses to find
  // it.
  return world().routines_.start(id(), std::move(routine));
}

void Component::stop_routine(RoutineHandle handle) { world().routines_.stop(handle); }

void Component::stop_all_routines() { world().routines_.stop_owned_by(id()); }

// ---- Calls by name ---------------------------------------------------------------------------

void Component::call_later(std::string name, float seconds) {
  if (destroying_) return;  // it would be dropped at the end of the frame anyway
  World& w = world();
  // The delay becomes an absolute time in whole nanoseconds: 1.5 seconds asked for at game time 10
  // s is due at 11,500,000,000.
  const std::int64_t due = w.time_.time_ns() + Time::nanoseconds(seconds);
  w.delayed_calls_.push_back({this, std::move(name), due});
}

void Component::cancel_delayed_calls() {
  // Entries lose their target but stay in the list, so cancelling does not shift the other
  // entries. An emptied entry no longer matches has_delayed_call.
  for (auto& call : world().delayed_calls_)
    if (call.target.get() == this) call.target = {};
}

void Component::cancel_delayed_calls(std::string_view name) {
  for (auto& call : world().delayed_calls_)
    if (call.target.get() == this && call.name == name) call.target = {};
}

bool Component::has_delayed_call(std::string_view name) const {
  for (const auto& call : world().delayed_calls_)
    if (call.target.get() == this && call.name == name) return true;
  return false;
}

CallStatus Component::call_method(std::string_view name, const MessageValue& argument) {
  // A type without a table reports no_method, and a null table is never dereferenced.
  const MethodTable* table = method_table();
  return table != nullptr ? table->call(*this, name, argument) : CallStatus::no_method;
}

}  // namespace engine
