// tween.h — values that move over time: the tween object and the runner of a world.
//
//   LoopMode         restart (each loop from the start) or back_and_forth (every second
//                    loop plays the previous one in reverse)
//   TweenAction      plain callback; TweenIntGetter / TweenIntSetter / TweenFloatGetter /
//                    TweenFloatSetter: the getter and setter shapes of tween_to (tween_shortcuts.h)
//   Tween            one running tween: easing, loops, completion callback; kill, complete
//   TweenRunner      the world's running tweens, advanced once per frame on scaled time;
//                    complete_all / kill_all by target
//   complete_tweens / kill_tweens   the same for a target's world, for component code
//
// A tween starts with the next frame: it reads its start value then and advances by each
// frame's scaled delta. A tween whose target is destroyed ends at its next update without
// writing anything or calling back. Completion callbacks run inside the runner's pass;
// tweens they start advance from the next frame on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/easing.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

enum class LoopMode { restart, back_and_forth };

inline constexpr int kEndlessLoops = -1;

using TweenAction = std::function<void()>;
using TweenIntGetter = std::function<int()>;
using TweenIntSetter = std::function<void(int)>;
using TweenFloatGetter = std::function<float()>;
using TweenFloatSetter = std::function<void(float)>;

inline constexpr Easing kDefaultEasing = Easing::out_quad;

class Tween {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // ---- Settings (chainable; meant for right after the tween is made) ----
  Tween& set_easing(Easing easing);
  // loops: kEndlessLoops, or how many times it plays (below 1 counts as 1).
  Tween& set_loops(int loops, LoopMode type = LoopMode::restart);
  Tween& on_complete(TweenAction callback);

  // ---- State ----
  bool is_active() const { return active_; }      // running, not yet completed or killed
  bool is_complete() const { return complete_; }  // reached its end (not by kill alone)
  float duration() const { return duration_; }
  double elapsed() const { return elapsed_; }  // seconds since start, over all loops
  int loops() const { return loops_; }
  int completed_loops() const;
  Easing easing() const { return easing_; }
  Component* target() const { return target_.get(); }

  // ---- Control ----
  // Stops the tween where it is; with complete it first jumps to the end and calls back.
  void kill(bool complete = false);
  // Jumps to the end value (of the last loop; of the current loop when endless) and ends.
  void complete(bool with_callback = true);

 protected:
  // target may be null for tweens of plain getters and setters.
  Tween(Component* target, float duration);

  // Reads the start value; runs once, before the first apply.
  virtual void begin() {}
  // Writes the value at eased progress p (0 the start, 1 the end; eases may overshoot).
  virtual void apply(float p) = 0;

 private:
  friend class TweenRunner;

  // Advances by dt seconds; false once the tween is no longer active.
  bool advance(double dt);
  bool target_gone() const;
  void finish(bool with_callback);
  void ensure_begun();

  Handle<Component> target_;        // what the tween writes to; empty: none
  bool has_target_ = false;         // a target was given (its loss ends the tween)
  float duration_ = 0;              // seconds per loop
  double elapsed_ = 0;              // seconds run
  Easing easing_ = kDefaultEasing;  // curve of each loop
  int loops_ = 1;                   // kEndlessLoops or at least 1
  LoopMode loop_type_ = LoopMode::restart;
  TweenAction on_complete_;  // may be empty
  bool begun_ = false;       // begin() has run
  bool active_ = true;       // still running
  bool complete_ = false;    // reached its end
};

class TweenRunner {
 public:
  static constexpr FramePhase kPhase = FramePhase::frame_start;

  explicit TweenRunner(World& world) : world_(world) {}
  // The world's runner (made on first use).
  static TweenRunner& of(World& world);

  // Starts a tween; it advances from the next frame on.
  void add(std::shared_ptr<Tween> tween);
  // Every target-matching active tween jumps to its end without callbacks. Returns how many.
  int complete_all(const Component& target);
  // Every target-matching active tween stops (with complete: jumps to its end, with
  // callbacks). Returns how many.
  int kill_all(const Component& target, bool complete = false);
  std::size_t active_count() const;

  void run_frame();  // the frame service

 private:
  // Runs action on every active tween of target; returns how many.
  template <class Action>
  int for_target(const Component& target, Action&& action);

  World& world_;
  std::vector<std::shared_ptr<Tween>> tweens_;  // in start order; inactive ones dropped per frame
};

int complete_tweens(const Component& target);
int kill_tweens(const Component& target, bool complete = false);

}  // namespace engine
