/*
 * Moves values over time and runs each world's tweens. run_frame passes the frame's delta to
 * advance, which works out the loop and the progress within it and writes the eased value through
 * apply. A natural end and an early complete both go through finish, which writes the final value,
 * clears the active flag and then calls back. Ended tweens stay in the runner's list until the end
 * of its pass, so callbacks can end or add tweens without shifting the indices being walked.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/guarded_call.h"
#include "engine/core/world_local.h"

namespace engine {

// ---- Tween ------------------------------------------------------------------------------------

Tween::Tween(Component* target, float duration) : target_(target), has_target_(target != nullptr) {
  if (std::isfinite(duration) && duration >= 0) {
    duration_ = duration;
  } else {
    log_error("tween" + (target != nullptr ? " on \"" + target->name() + "\"" : std::string()) + ": duration " +
              std::to_string(duration) + " is not a finite number of seconds >= 0; it jumps to its end");
  }
}

Tween& Tween::set_easing(Easing easing) {
  easing_ = easing;
  return *this;
}

Tween& Tween::set_loops(int loops, LoopMode type) {
  loops_ = loops == kEndlessLoops ? kEndlessLoops : (loops < 1 ? 1 : loops);
  loop_type_ = type;
  return *this;
}

Tween& Tween::on_complete(TweenAction callback) {
  on_complete_ = std::move(callback);
  return *this;
}

namespace {

// Whole loops in `elapsed`, held within int for endless tweens that run for ages.
int loops_in(double elapsed, float duration) {
  // The cap comes before the cast, because converting a double outside int's range is undefined.
  return duration > 0 ? static_cast<int>(std::min(elapsed / duration, 1e9)) : 0;
}

}  // namespace

int Tween::completed_loops() const {
  // The division below would give 0 for a tween of zero duration, so a completed one reports its
  // set count.
  if (complete_ && loops_ != kEndlessLoops) return loops_;
  return loops_in(elapsed_, duration_);
}

bool Tween::target_gone() const {
  // An empty handle alone cannot tell a lost target from one never given, and a tween without a
  // target must keep running.
  if (!has_target_) return false;
  const Component* target = target_.get();
  return target == nullptr || target->is_destroying();
}

void Tween::ensure_begun() {
  if (begun_) return;
  begun_ = true;
  begin();
}

void Tween::kill(bool complete_first) {
  if (!active_) return;
  if (complete_first) {
    complete(true);
    return;
  }
  active_ = false;
}

void Tween::complete(bool with_callback) {
  if (!active_) return;
  if (target_gone()) {
    active_ = false;
    return;
  }
  // An endless tween has no total, so its elapsed time stays and finish ends the loop it is in.
  if (loops_ != kEndlessLoops) elapsed_ = static_cast<double>(duration_) * loops_;
  finish(with_callback);
}

void Tween::finish(bool with_callback) {
  // complete may come before the first frame, and the start value must be read before apply.
  ensure_begun();
  // Where the last loop ends: a back-and-forth loop of odd index ends at the start.
  int last_loop = loops_ - 1;
  if (loops_ == kEndlessLoops) last_loop = loops_in(elapsed_, duration_);
  // Two back-and-forth loops end on index 1, back at the start (0); three end on index 2, at the
  // end value (1).
  const bool reversed = loop_type_ == LoopMode::back_and_forth && last_loop % 2 == 1;
  apply(reversed ? 0.0f : 1.0f);
  // Cleared before the callback, so a kill or complete made from inside it returns at once.
  active_ = false;
  complete_ = true;
  if (with_callback && on_complete_) {
    const TweenAction callback = on_complete_;  // the callback may drop the last reference
    guarded_call(callback, [] { return "a tween's completion callback"; });
  }
}

bool Tween::advance(double dt) {
  if (!active_) return false;
  if (target_gone()) {
    active_ = false;
    return false;
  }
  ensure_begun();
  elapsed_ += dt;
  if (duration_ <= 0) {
    finish(true);
    return false;
  }
  const double total = loops_ == kEndlessLoops ? INFINITY : static_cast<double>(duration_) * loops_;
  if (elapsed_ >= total) {
    elapsed_ = total;
    finish(true);
    return false;
  }
  const double loop = std::floor(elapsed_ / duration_);
  // With a duration of 2 and 3.5 seconds elapsed, loop is 1 and t is 0.75; back and forth turns
  // that into 0.25. The flip comes before easing, so the way back retraces the same curve.
  double t = (elapsed_ - loop * duration_) / duration_;
  if (loop_type_ == LoopMode::back_and_forth && std::fmod(loop, 2.0) == 1.0) t = 1 - t;
  apply(ease_value(easing_, static_cast<float>(t)));
  // Read again because apply may have led to a kill.
  return active_;
}

// ---- Runner -----------------------------------------------------------------------------------

TweenRunner& TweenRunner::of(World& world) { return world_local<TweenRunner>(world); }

void TweenRunner::add(std::shared_ptr<Tween> tween) {
  // Keeps null out of the list, which the loops below dereference without a check.
  if (tween && tween->is_active()) tweens_.push_back(std::move(tween));
}

template <class Action>
int TweenRunner::for_target(const Component& target, Action&& action) {
  int count = 0;
  // By index, since a completion callback may add tweens and move the list's storage.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Tween* tween = tweens_[i].get();
    if (tween->active_ && tween->target_.get() == &target) {
      action(*tween);
      ++count;
    }
  }
  return count;
}

int TweenRunner::complete_all(const Component& target) {
  return for_target(target, [](Tween& tween) { tween.complete(false); });
}

int TweenRunner::kill_all(const Component& target, bool complete) {
  return for_target(target, [complete](Tween& tween) { tween.kill(complete); });
}

std::size_t TweenRunner::active_count() const {
  std::size_t count = 0;
  for (const auto& tween : tweens_) count += tween->active_ ? 1 : 0;
  return count;
}

void TweenRunner::run_frame() {
  const double dt = world_.time().delta_time();
  // Tweens added by callbacks during this pass wait for the next frame.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween* tween = tweens_[i].get();
    if (tween->active_) tween->advance(dt);
  }
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& tween) { return !tween->active_; });
}

int complete_tweens(const Component& target) { return TweenRunner::of(target.world()).complete_all(target); }

int kill_tweens(const Component& target, bool complete) {
  return TweenRunner::of(target.world()).kill_all(target, complete);
}

}  // namespace engine
