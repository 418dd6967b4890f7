// tween_shortcuts.h — the tweens components start: move, scale, punch, shake, rotate, fade.
//
//   ValueTween<V>        start -> end of a getter/setter pair (float, int, Vector2, Vector3,
//                        Color, Quaternion); from(value) plays from a given value to the
//                        current one instead
//   tween_move / tween_local_move / tween_anchor_pos   world, local and anchored positions
//   tween_scale          local scale to a value (or one number on all three axes)
//   tween_punch_scale    a swing about the current scale that dies out at the end
//   tween_shake_scale    random jolts about the current scale (strength, vibrato, randomness,
//                        fade-out)
//   tween_local_rotate   local rotation to Euler angles, the shortest way
//   tween_color / tween_fade   a graphic's colour, or only its alpha
//   tween_to             any int or float through the package's getter and setter types
//
// Each starts the tween on the target's world and returns it for chaining:
//   tween_scale(transform, 1.2f, 2)->set_easing(Easing::linear).set_loops(kEndlessLoops, LoopMode::back_and_forth);
// A NaN or infinite end value is refused with an error line: the tween comes back inactive.
#pragma once

#include <functional>
#include <memory>

#include "engine/anim/tween.h"
#include "engine/core/geometry.h"
#include "engine/core/quaternion.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"

namespace engine {

class Graphic;
class RectTransform;

template <class V>
class ValueTween final : public Tween {
 public:
  using Getter = std::function<V()>;
  using Setter = std::function<void(V)>;

  ValueTween(Component* target, float duration, Getter getter, Setter setter, V end)
      : Tween(target, duration), get_(std::move(getter)), set_(std::move(setter)), end_(end) {}

  // Plays from `start` to the value the getter gives now, and shows `start` at once.
  ValueTween& from(V start) {
    end_ = get_();
    start_ = start;
    from_ = true;
    set_(start_);
    return *this;
  }
  // Rounds every written component to a whole number.
  ValueTween& set_snapping(bool snapping) {
    snapping_ = snapping;
    return *this;
  }
  V start_value() const { return start_; }
  V end_value() const { return end_; }

 protected:
  void begin() override {
    if (!from_) start_ = get_();
  }
  void apply(float p) override;

 private:
  Getter get_;
  Setter set_;
  V start_{};
  V end_;
  bool from_ = false;      // start_ was given
  bool snapping_ = false;  // round what is written
};

extern template class ValueTween<float>;
extern template class ValueTween<int>;
extern template class ValueTween<Vector2>;
extern template class ValueTween<Vector3>;
extern template class ValueTween<Color>;
extern template class ValueTween<Quaternion>;

// ---- Transforms ----
std::shared_ptr<ValueTween<Vector3>> tween_move(Transform& transform, Vector3 end, float duration,
                                                bool snapping = false);
std::shared_ptr<ValueTween<Vector3>> tween_local_move(Transform& transform, Vector3 end, float duration,
                                                      bool snapping = false);
std::shared_ptr<ValueTween<Vector2>> tween_anchor_pos(RectTransform& rect, Vector2 end, float duration,
                                                      bool snapping = false);
std::shared_ptr<ValueTween<Vector3>> tween_scale(Transform& transform, Vector3 end, float duration);
std::shared_ptr<ValueTween<Vector3>> tween_scale(Transform& transform, float end, float duration);
std::shared_ptr<ValueTween<Quaternion>> tween_local_rotate(Transform& transform, Vector3 end_euler_degrees,
                                                           float duration);

// vibrato: swings over the whole length; elasticity 0..1: how far each swing goes back
// past the start (0 never crosses it).
std::shared_ptr<Tween> tween_punch_scale(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                                         float elasticity = 1);
// vibrato: jolts over the whole length; randomness 0..180 degrees of turn between jolts
// beyond the plain reversal; fade_out shrinks them towards the end. It ends on the scale
// it started from.
std::shared_ptr<Tween> tween_shake_scale(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                                         float randomness = 90, bool fade_out = true);

// ---- Graphics ----
std::shared_ptr<ValueTween<Color>> tween_color(Graphic& graphic, Color end, float duration);
std::shared_ptr<ValueTween<float>> tween_fade(Graphic& graphic, float end_alpha, float duration);

// ---- Getters and setters ----
// target (may be null) names what the values belong to, for complete_tweens / kill_tweens.
std::shared_ptr<ValueTween<float>> tween_to(World& world, TweenFloatGetter getter, TweenFloatSetter setter, float end,
                                            float duration, Component* target = nullptr);
std::shared_ptr<ValueTween<int>> tween_to(World& world, TweenIntGetter getter, TweenIntSetter setter, int end,
                                          float duration, Component* target = nullptr);

}  // namespace engine
