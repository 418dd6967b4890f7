/*
 * Runs a controller's state machines on one object. Each layer has its own run, with a current
 * state, a clock, a request left by play and behaviour instances, while the parameters are shared
 * by all layers. An update advances a layer's clock, settles its state, calls the behaviours and
 * applies the clip; the IK pass follows once all layers are done. Layers go in index order, so a
 * later one overwrites what an earlier one wrote to the same property. The runs are built from the
 * controller on first need and again after it is replaced.
 */
#include "engine/anim/animator.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/guarded_call.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

void Animator::set_controller(std::shared_ptr<AnimatorController> controller) {
  // An update holds references into the controller and the layer runs while it calls behaviours.
  // Replacing the controller there could free the data being walked.
  if (updating_) {
    log_error("Animator of \"" + name() + "\": the controller cannot change during the animator's own update");
    return;
  }
  controller_ = std::move(controller);
  // The old runs stay in place until the next build, so code that indexes layers_ must check
  // built_ first. Until then the state queries return empty results.
  built_ = false;
}

void Animator::set_speed(float speed) {
  // A non-finite speed would spoil the layer clocks until their states are entered again. Zero and
  // negative speeds are accepted; they pause the states or run them backwards.
  if (!std::isfinite(speed)) {
    log_error("Animator of \"" + name() + "\": speed " + std::to_string(speed) + " is not a finite number; kept at " +
              std::to_string(speed_));
    return;
  }
  speed_ = speed;
}

void Animator::build() {
  // Set before the early return, so an animator without a controller does not build again at each
  // call.
  built_ = true;
  layers_.clear();
  parameters_.clear();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters) parameters_.push_back(p.default_value);
  for (const AnimatorLayer& layer : controller_->layers) {
    LayerRun run;
    for (const AnimatorStateData& state : layer.states) {
      // A state without behaviours still gets an empty list, because the lists are indexed by
      // state number.
      auto& made = run.behaviours.emplace_back();
      for (const std::string& type : state.behaviours)
        if (auto behaviour = make_state_behaviour(type)) made.push_back(std::move(behaviour));
    }
    layers_.push_back(std::move(run));
  }
}

// Only records a request; the state changes in the layer's next update, and current_state reports
// the old one until then. A negative layer searches them all, and the first that has the state
// takes the request. A second call before the update replaces the first on the same layer.
bool Animator::play(std::string_view state, int layer, float normalized_time) {
  if (!built_) build();
  if (!std::isfinite(normalized_time)) {
    log_error("Animator.play on \"" + name() + "\": normalized time is not a finite number; 0 is used");
    normalized_time = 0;
  }
  for (int i = 0; i < layer_count(); ++i) {
    if (layer >= 0 && i != layer) continue;
    const int found = controller_->layers[static_cast<std::size_t>(i)].find_state(state);
    if (found < 0) continue;
    layers_[static_cast<std::size_t>(i)].pending = found;
    layers_[static_cast<std::size_t>(i)].pending_normalized = normalized_time;
    return true;
  }
  log_error("Animator.play on \"" + name() + "\": no state \"" + std::string(state) + "\"" +
            (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()) +
            (controller_ ? "" : " (no controller)"));
  return false;
}

// ---- Parameters -------------------------------------------------------------------------------

const float* Animator::parameter(std::string_view parameter_name, ParameterType type, const char* what) const {
  // The name and the type must both match: asking for a float by the name of a bool parameter
  // warns and yields null, as an unknown name does.
  const int index = controller_ ? controller_->find_parameter(parameter_name) : -1;
  const bool matches = index >= 0 && controller_->parameters[static_cast<std::size_t>(index)].type == type;
  if (!matches) {
    log_warning(std::string("Animator.") + what + " on \"" + name() + "\": no " +
                (type == ParameterType::boolean    ? "bool"
                 : type == ParameterType::integer  ? "int"
                 : type == ParameterType::floating ? "float"
                                                   : "trigger") +
                " parameter \"" + std::string(parameter_name) + "\"");
    return nullptr;
  }
  // build pushes one value per controller parameter in the same order, so the controller's index
  // fits here too. Values of all types are kept as floats, with 1 and 0 for bools and triggers.
  return &parameters_[static_cast<std::size_t>(index)];
}

float* Animator::parameter(std::string_view parameter_name, ParameterType type, const char* what) {
  // Building first lets a caller set parameters before the first update; a later build would
  // replace the values with the defaults.
  if (!built_) build();
  return const_cast<float*>(static_cast<const Animator*>(this)->parameter(parameter_name, type, what));
}

void Animator::set_bool(std::string_view n, bool value) {
  if (float* p = parameter(n, ParameterType::boolean, "set_bool")) *p = value ? 1.0f : 0.0f;
}
bool Animator::get_bool(std::string_view n) const {
  // A const getter cannot build, so before the first build it returns false without a warning,
  // even if the parameter's default is true. The integer and float getters likewise return 0.
  const float* p = built_ ? parameter(n, ParameterType::boolean, "get_bool") : nullptr;
  return p != nullptr && *p != 0;
}
void Animator::set_integer(std::string_view n, int value) {
  if (float* p = parameter(n, ParameterType::integer, "set_integer")) *p = static_cast<float>(value);
}
int Animator::get_integer(std::string_view n) const {
  const float* p = built_ ? parameter(n, ParameterType::integer, "get_integer") : nullptr;
  return p != nullptr ? static_cast<int>(*p) : 0;
}
void Animator::set_float(std::string_view n, float value) {
  if (!std::isfinite(value)) {
    log_error("Animator.set_float on \"" + name() + "\": \"" + std::string(n) +
              "\" cannot be set to a non-finite number");
    return;
  }
  if (float* p = parameter(n, ParameterType::floating, "set_float")) *p = value;
}
float Animator::get_float(std::string_view n) const {
  const float* p = built_ ? parameter(n, ParameterType::floating, "get_float") : nullptr;
  return p != nullptr ? *p : 0;
}
void Animator::set_trigger(std::string_view n) {
  // The trigger stays set until a transition that tests it is taken or reset_trigger clears it, so
  // setting it twice before then counts once.
  if (float* p = parameter(n, ParameterType::trigger, "set_trigger")) *p = 1;
}
void Animator::reset_trigger(std::string_view n) {
  if (float* p = parameter(n, ParameterType::trigger, "reset_trigger")) *p = 0;
}

// ---- State ------------------------------------------------------------------------------------

float Animator::state_length(int layer_index, int state) const {
  const auto& data = controller_->layers[static_cast<std::size_t>(layer_index)].states[static_cast<std::size_t>(state)];
  const float length = data.clip ? data.clip->length() : 0;
  // The result is always above 0, so info and the exit-time test can divide by it. A clip of
  // length 0 gets the one second too.
  return length > 0 ? length : 1;  // a state without a clip runs one second per loop
}

StateProgress Animator::info(int layer_index) const {
  const LayerRun& run = layers_[static_cast<std::size_t>(layer_index)];
  const auto& data =
      controller_->layers[static_cast<std::size_t>(layer_index)].states[static_cast<std::size_t>(run.state)];
  const float length = state_length(layer_index, run.state);
  // The progress is not wrapped: 3 s into a 1.5 s clip gives 2, for two full loops. The clip
  // length reported is the real one, 0 without a clip, and not the fallback used for the division.
  return {data.name, run.time / length, data.clip ? data.clip->length() : 0, data.speed, data.clip && data.clip->loop};
}

StateProgress Animator::current_state(int layer) const {
  // A layer has no state until its first update, and info would index with the negative number.
  if (!built_ || layer < 0 || layer >= layer_count() || layers_[static_cast<std::size_t>(layer)].state < 0) return {};
  return info(layer);
}

std::vector<PlayingClip> Animator::current_clips(int layer) const {
  if (!built_ || layer < 0 || layer >= layer_count() || layers_[static_cast<std::size_t>(layer)].state < 0) return {};
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  const auto& clip =
      controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)].clip;
  if (!clip) return {};
  return {PlayingClip{clip, 1}};
}

bool Animator::conditions_hold(const AnimatorTransition& transition) const {
  // All conditions must hold. A transition without any passes at once, leaving its source state
  // and exit time to decide.
  for (const TransitionCondition& c : transition.conditions) {
    const float value = parameters_[static_cast<std::size_t>(c.parameter)];
    bool holds = false;
    switch (c.mode) {
      case ConditionMode::if_true:
        holds = value != 0;
        break;
      case ConditionMode::if_not:
        holds = value == 0;
        break;
      case ConditionMode::greater:
        holds = value > c.threshold;
        break;
      case ConditionMode::less:
        holds = value < c.threshold;
        break;
      case ConditionMode::equals:
        holds = value == c.threshold;
        break;
      case ConditionMode::not_equal:
        holds = value != c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// ---- Updating ---------------------------------------------------------------------------------

void Animator::on_frame() { update(world().time().delta_time()); }

void Animator::enter(int layer_index, int state, float time) {
  LayerRun& run = layers_[static_cast<std::size_t>(layer_index)];
  const auto call = [&](auto method) {
    const StateProgress state_info = info(layer_index);
    // By index: a behaviour may not add behaviours, but keep the walk stable anyway.
    auto& behaviours = run.behaviours[static_cast<std::size_t>(run.state)];
    for (std::size_t i = 0; i < behaviours.size(); ++i)
      guarded_call([&] { (behaviours[i].get()->*method)(*this, state_info, layer_index); },
                   [&] { return "a state behaviour of \"" + name() + "\""; });
  };
  // The exit calls come before the state and time change, so behaviours see the progress of the
  // state being left; the enter calls then see the new one. The first entry has nothing to exit,
  // and re-entering the current state makes both calls.
  if (run.state >= 0) call(&StateBehaviour::on_state_exit);
  run.state = state;
  run.time = time;
  call(&StateBehaviour::on_state_enter);
}

void Animator::update_layer(int layer_index) {
  LayerRun& run = layers_[static_cast<std::size_t>(layer_index)];
  const AnimatorLayer& layer = controller_->layers[static_cast<std::size_t>(layer_index)];
  // A request from play comes first, then the default state on the first update, then the
  // transitions. At most one of these changes the state per update.
  if (run.pending >= 0) {
    // The request is cleared before enter runs, so a behaviour that calls play from its exit or
    // enter call leaves a new request for the next update. The position becomes seconds here: 0.5
    // of a 1.5 s clip starts at 0.75 s.
    const int target = std::exchange(run.pending, -1);
    enter(layer_index, target, run.pending_normalized * state_length(layer_index, target));
  } else if (run.state < 0) {
    enter(layer_index, layer.default_state, 0);
  } else {
    for (const AnimatorTransition& transition : layer.transitions) {
      // An any-state transition does not lead into the state already playing, or it would restart
      // it on each update while its conditions hold. One that names the current state as its
      // source may return to it.
      if (transition.from != run.state && !(transition.from == kAnyState && transition.to != run.state)) continue;
      // Exit time counts loops of the state: with a 2 s clip, 0.75 holds the transition back until
      // 1.5 s, and 1.5 until 3 s.
      if (transition.has_exit_time && run.time / state_length(layer_index, run.state) < transition.exit_time) continue;
      if (!conditions_hold(transition)) continue;
      // Triggers are used up once all tests have passed, so one set too early waits for the exit
      // time. Clearing them before enter keeps a trigger that a behaviour sets there. Later layers
      // in this update already see them cleared.
      for (const TransitionCondition& c : transition.conditions)
        if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::trigger)
          parameters_[static_cast<std::size_t>(c.parameter)] = 0;
      enter(layer_index, transition.to, 0);
      break;
    }
  }
  // Taken after any state change, so a state entered in this update also gets its update call now.
  // The clip is applied after the behaviours and overwrites what they wrote to the properties it
  // animates.
  const StateProgress state_info = info(layer_index);
  auto& behaviours = run.behaviours[static_cast<std::size_t>(run.state)];
  for (std::size_t i = 0; i < behaviours.size(); ++i)
    guarded_call([&] { behaviours[i]->on_state_update(*this, state_info, layer_index); },
                 [&] { return "a state behaviour of \"" + name() + "\""; });
  const auto& clip = layer.states[static_cast<std::size_t>(run.state)].clip;
  if (clip) {
    const float length = clip->length();
    float at = run.time;
    // At 3.5 s, a 1.5 s clip is sampled at 0.5 when it loops and at 1.5 when it does not.
    if (length > 0) at = clip->loop ? std::fmod(run.time, length) : std::fmin(run.time, length);
    // Time runs below 0 at negative speed, and fmod keeps the sign: -0.4 in a looping 1.5 s clip
    // becomes 1.1, while a clip that does not loop stays at 0.
    if (at < 0) at = clip->loop ? at + length : 0;
    clip->apply(transform(), at);
  }
}

void Animator::update(float dt) {
  if (updating_) return;  // a behaviour that updates its own animator
  if (!built_) build();
  if (!controller_ || !std::isfinite(dt)) return;
  // The flag also covers the IK pass, so neither behaviours nor receivers can start a nested
  // update or change the controller.
  updating_ = true;
  for (int i = 0; i < layer_count(); ++i) {
    LayerRun& run = layers_[static_cast<std::size_t>(i)];
    // Time moves first, so a state entered this update starts its clip at its start.
    if (run.state >= 0 && run.pending < 0) {
      const float state_speed =
          controller_->layers[static_cast<std::size_t>(i)].states[static_cast<std::size_t>(run.state)].speed;
      // The speeds multiply: a 0.02 s frame at animator speed 2 and state speed 0.5 advances the
      // state by 0.02 s.
      run.time += dt * speed_ * state_speed;
    }
    update_layer(i);
  }
  // A separate loop, so that all layers have written their pose before any receiver adjusts it. A
  // receiver is called once for each layer that has its IK pass on.
  for (int i = 0; i < layer_count(); ++i) {
    if (!controller_->layers[static_cast<std::size_t>(i)].ik_pass) continue;
    SceneObject& owner = object();
    for (std::size_t c = 0; c < owner.component_count(); ++c) {
      Component& component = owner.component(c);
      // The receiver interface is looked up on the component's actual type, so a component takes
      // part simply by implementing it. Disabled or inactive ones are passed over.
      auto* receiver = dynamic_cast<AnimatorIkReceiver*>(&component);
      if (receiver != nullptr && component.is_active_and_enabled())
        guarded_call([&] { receiver->on_animator_ik(i); }, [&] { return "on_animator_ik of \"" + name() + "\""; });
    }
  }
  updating_ = false;
}

}  // namespace engine
