/*
 * Builds tweens that carry a value from start to end and gives them to the world's TweenRunner.
 * Most functions wrap a getter and a setter in a ValueTween; punch and shake instead fill a
 * VibrationTween with offsets from the starting scale. Either way the tween passes through
 * start(), which registers it or kills it when the end is not finite. Progress then arrives in
 * apply(), which blends, optionally rounds, and writes to the target. The overloads of mix and
 * snap let one template serve all six value types.
 */
#include "engine/anim/tween_shortcuts.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// ---- Values -----------------------------------------------------------------------------------

float mix(float a, float b, float p) { return a + (b - a) * p; }
// Works in double because float cannot hold every int above 16777216, then rounds to the nearest
// whole number with halves away from zero: 0 to 5 at p = 0.5 gives 2.5, written as 3.
int mix(int a, int b, float p) { return static_cast<int>(std::lround(a + (b - a) * static_cast<double>(p))); }
Vector2 mix(Vector2 a, Vector2 b, float p) { return Vector2::lerp_unclamped(a, b, p); }
Vector3 mix(Vector3 a, Vector3 b, float p) { return Vector3::lerp_unclamped(a, b, p); }
Color mix(Color a, Color b, float p) {
  return {mix(a.r, b.r, p), mix(a.g, b.g, p), mix(a.b, b.b, p), mix(a.a, b.a, p)};
}
Quaternion mix(Quaternion a, Quaternion b, float p) { return Quaternion::slerp(a, b, p); }

float snap(float v) { return std::round(v); }
int snap(int v) { return v; }
Vector2 snap(Vector2 v) { return {snap(v.x), snap(v.y)}; }
Vector3 snap(Vector3 v) { return {snap(v.x), snap(v.y), snap(v.z)}; }
// Rounding would turn a channel of 0.4 into 0, so colours and rotations ignore snapping. The
// overloads still have to exist because ValueTween::apply names snap for every V.
Color snap(Color v) { return v; }
Quaternion snap(Quaternion v) { return v; }

// There is no Quaternion overload, so tween_local_rotate tests its Euler angles and calls start()
// directly instead of going through value_tween.
bool finite(float v) { return std::isfinite(v); }
bool finite(Vector2 v) { return finite(v.x) && finite(v.y); }
bool finite(Vector3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(Color v) { return finite(v.r) && finite(v.g) && finite(v.b) && finite(v.a); }

// Starts a tween on the world, or refuses (logged) one whose end is not a number.
template <class T>
std::shared_ptr<T> start(World& world, std::shared_ptr<T> tween, bool end_is_finite, const char* what) {
  if (!end_is_finite) {
    // The target is null for a tween_to without an owner, so its name is added only when there is
    // one.
    log_error(std::string(what) + (tween->target() ? " of \"" + tween->target()->name() + "\"" : std::string()) +
              ": the end value is not a finite number; the tween is not started");
    // Callers use the result at once, as tween_move does with set_snapping, so a refused tween
    // comes back killed rather than as a null pointer.
    tween->kill();
    return tween;
  }
  TweenRunner::of(world).add(tween);
  return tween;
}

template <class V>
std::shared_ptr<ValueTween<V>> value_tween(Component& target, float duration, typename ValueTween<V>::Getter getter,
                                           typename ValueTween<V>::Setter setter, V end, const char* what) {
  auto tween = std::make_shared<ValueTween<V>>(&target, duration, std::move(getter), std::move(setter), end);
  return start(target.world(), std::move(tween), finite(end), what);
}

// ---- Vibrations -------------------------------------------------------------------------------

// Offsets added to a start value along a path of waypoints that begins and ends at zero.
class VibrationTween final : public Tween {
 public:
  // Needs at least two waypoints, since apply() always reads a pair. The builders guarantee this
  // by pushing a zero before and after their loops.
  VibrationTween(Transform& transform, float duration, std::vector<Vector3> waypoints)
      : Tween(&transform, duration), transform_(transform), waypoints_(std::move(waypoints)) {}

 protected:
  // The base scale is read here rather than in the constructor, so the offsets are added to the
  // scale found when the tween begins.
  void begin() override { start_ = transform_.local_scale(); }
  void apply(float p) override {
    // Progress outside 0..1 would index outside the waypoints, so here it is clamped, unlike in
    // ValueTween.
    const float clamped = clamp01(p);
    const float segments = static_cast<float>(waypoints_.size() - 1);
    const float position = clamped * segments;
    // With 5 waypoints there are 4 segments: p = 0.6 gives position 2.4, so index 2 and 0.4 of the
    // way to waypoint 3. At p = 1 the position is 4, and the minimum holds index at 3 with within
    // = 1, which lands on the final zero and so on the starting scale.
    const auto index = static_cast<std::size_t>(std::min(std::floor(position), segments - 1));
    const float within = position - static_cast<float>(index);
    transform_.set_local_scale(start_ + Vector3::lerp_unclamped(waypoints_[index], waypoints_[index + 1], within));
  }

 private:
  Transform& transform_;            // valid while the tween runs: a lost target ends it first
  std::vector<Vector3> waypoints_;  // at least two, first and last zero
  Vector3 start_;
};

// The upper bound limits the waypoint list, to 2001 entries for a punch, and keeps the later
// vibrato * 2 from overflowing.
int clamp_vibrato(int vibrato) { return vibrato < 1 ? 1 : (vibrato > 1000 ? 1000 : vibrato); }

// Draws points in a cube and keeps those inside the unit sphere, because normalising the corners
// too would favour the diagonals. Very short vectors are redrawn so that the division stays
// accurate. About half the draws pass, so the loop normally ends after a few.
Vector3 random_direction(Random& rng) {
  for (;;) {
    const Vector3 v{rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f)};
    const float length = v.magnitude();
    if (length > 0.1f && length <= 1) return v / length;
  }
}

}  // namespace

template <class V>
void ValueTween<V>::apply(float p) {
  // from() stores the current value as end_ and the given one as start_, so playing backwards
  // needs no separate case here.
  const V value = mix(start_, end_, p);
  // Only the written value is rounded; start_ and end_ keep their fractions, so rounding never
  // builds up between frames. An end of 2.6 is written as 3 while end_value() still returns 2.6.
  set_(snapping_ ? snap(value) : value);
}

// These match the extern declarations in the header, which keep other sources from instantiating
// the template themselves. A new value type needs both lines plus its own mix and snap.
template class ValueTween<float>;
template class ValueTween<int>;
template class ValueTween<Vector2>;
template class ValueTween<Vector3>;
template class ValueTween<Color>;
template class ValueTween<Quaternion>;

// ---- Transforms -------------------------------------------------------------------------------

std::shared_ptr<ValueTween<Vector3>> tween_move(Transform& transform, Vector3 end, float duration, bool snapping) {
  // The lambdas hold a plain pointer that keeps nothing alive; they rely on the tween ending once
  // its target is lost.
  Transform* t = &transform;
  auto tween = value_tween<Vector3>(
      transform, duration, [t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, end, "move");
  tween->set_snapping(snapping);
  return tween;
}

std::shared_ptr<ValueTween<Vector3>> tween_local_move(Transform& transform, Vector3 end, float duration,
                                                      bool snapping) {
  Transform* t = &transform;
  auto tween = value_tween<Vector3>(
      transform, duration, [t] { return t->local_position(); }, [t](Vector3 v) { t->set_local_position(v); }, end,
      "local move");
  tween->set_snapping(snapping);
  return tween;
}

std::shared_ptr<ValueTween<Vector2>> tween_anchor_pos(RectTransform& rect, Vector2 end, float duration, bool snapping) {
  RectTransform* r = &rect;
  auto tween = value_tween<Vector2>(
      rect, duration, [r] { return r->anchored_position(); }, [r](Vector2 v) { r->set_anchored_position(v); }, end,
      "anchored move");
  tween->set_snapping(snapping);
  return tween;
}

std::shared_ptr<ValueTween<Vector3>> tween_scale(Transform& transform, Vector3 end, float duration) {
  Transform* t = &transform;
  return value_tween<Vector3>(
      transform, duration, [t] { return t->local_scale(); }, [t](Vector3 v) { t->set_local_scale(v); }, end, "scale");
}

std::shared_ptr<ValueTween<Vector3>> tween_scale(Transform& transform, float end, float duration) {
  return tween_scale(transform, Vector3{end, end, end}, duration);
}

std::shared_ptr<ValueTween<Quaternion>> tween_local_rotate(Transform& transform, Vector3 end_euler_degrees,
                                                           float duration) {
  // The angles become a quaternion once, here, and a quaternion keeps no count of full turns: an
  // end of 370 degrees is the same rotation as 10.
  Transform* t = &transform;
  auto tween = std::make_shared<ValueTween<Quaternion>>(
      &transform, duration, [t] { return t->local_rotation(); }, [t](Quaternion q) { t->set_local_rotation(q); },
      Quaternion::euler(end_euler_degrees));
  return start(transform.world(), std::move(tween), finite(end_euler_degrees), "local rotation");
}

std::shared_ptr<Tween> tween_punch_scale(Transform& transform, Vector3 punch, float duration, int vibrato,
                                         float elasticity) {
  vibrato = clamp_vibrato(vibrato);
  // start() checks only the punch vector, so a NaN elasticity is replaced here before it can
  // spread into the waypoints.
  elasticity = clamp01(std::isnan(elasticity) ? 1 : elasticity);
  // Alternating swings that shrink linearly to nothing; the back swings scaled by elasticity.
  std::vector<Vector3> waypoints{Vector3::zero()};
  // Each vibrato is one swing out and one back. With vibrato 2, elasticity 0.5 and a punch of 1,
  // swings is 4 and the offsets are 0, 1, -0.375, 0.5, 0.
  const int swings = vibrato * 2;
  for (int k = 1; k < swings; ++k) {
    const float decay = 1 - static_cast<float>(k - 1) / static_cast<float>(swings);
    const float side = k % 2 == 1 ? 1.0f : -elasticity;
    waypoints.push_back(punch * (side * decay));
  }
  waypoints.push_back(Vector3::zero());
  auto tween = std::make_shared<VibrationTween>(transform, duration, std::move(waypoints));
  // Linear progress gives every segment the same share of the duration; another curve would bunch
  // the swings together.
  tween->set_easing(Easing::linear);
  return start(transform.world(), std::shared_ptr<Tween>(tween), finite(punch), "punch scale");
}

std::shared_ptr<Tween> tween_shake_scale(Transform& transform, float duration, Vector3 strength, int vibrato,
                                         float randomness, bool fade_out) {
  vibrato = clamp_vibrato(vibrato);
  // The sign is dropped because the turn is drawn from a range symmetric about zero; fmin also
  // brings infinity down to 180.
  randomness = std::isnan(randomness) ? 0 : std::fmin(std::fabs(randomness), 180.0f);
  Random& rng = random();
  std::vector<Vector3> waypoints{Vector3::zero()};
  Vector3 direction = random_direction(rng);
  for (int k = 1; k < vibrato; ++k) {
    // With fade_out and vibrato 4 the three jolts have sizes 1, 0.75 and 0.5 before the closing
    // zero. Strength applies per axis, so a zero component leaves that axis still.
    const float size = fade_out ? 1 - static_cast<float>(k - 1) / static_cast<float>(vibrato) : 1;
    waypoints.push_back(Vector3::scale(direction, strength) * size);
    // Each jolt goes the other way, turned by up to `randomness` degrees.
    const Vector3 axis = Vector3::cross(direction, random_direction(rng));
    // The axis is perpendicular to direction, so the whole angle goes into changing the heading. A
    // randomness of 0 makes the jolts alternate along one line.
    direction = Quaternion::angle_axis(rng.range(-randomness, randomness), axis) * -direction;
  }
  waypoints.push_back(Vector3::zero());
  auto tween = std::make_shared<VibrationTween>(transform, duration, std::move(waypoints));
  tween->set_easing(Easing::linear);
  return start(transform.world(), std::shared_ptr<Tween>(tween), finite(strength), "shake scale");
}

// ---- Graphics ---------------------------------------------------------------------------------

std::shared_ptr<ValueTween<Color>> tween_color(Graphic& graphic, Color end, float duration) {
  Graphic* g = &graphic;
  return value_tween<Color>(
      graphic, duration, [g] { return g->color(); }, [g](Color c) { g->set_color(c); }, end, "colour");
}

std::shared_ptr<ValueTween<float>> tween_fade(Graphic& graphic, float end_alpha, float duration) {
  Graphic* g = &graphic;
  return value_tween<float>(
      graphic, duration, [g] { return g->color().a; },
      [g](float a) {
        // The colour is read again on every write, so changes made to red, green or blue during
        // the fade survive.
        Color c = g->color();
        c.a = a;
        g->set_color(c);
      },
      end_alpha, "fade");
}

// ---- Getters and setters ----------------------------------------------------------------------

std::shared_ptr<ValueTween<float>> tween_to(World& world, TweenFloatGetter getter, TweenFloatSetter setter, float end,
                                            float duration, Component* target) {
  // The world is a separate parameter because target may be null and then could not supply one.
  auto tween = std::make_shared<ValueTween<float>>(target, duration, std::move(getter), std::move(setter), end);
  return start(world, std::move(tween), finite(end), "tween");
}

std::shared_ptr<ValueTween<int>> tween_to(World& world, TweenIntGetter getter, TweenIntSetter setter, int end,
                                          float duration, Component* target) {
  auto tween = std::make_shared<ValueTween<int>>(target, duration, std::move(getter), std::move(setter), end);
  // An int is always finite, so there is nothing to check.
  return start(world, std::move(tween), true, "tween");
}

}  // namespace engine
