/*
 * Evaluates easing curves and converts them to and from their names, with the enum's number as the
 * shared key. ease_value clamps progress, splits the number into a curve family and a form, and
 * derives the out and in-out forms from the family's in function. The order of Easing, kCurves and
 * kNames must therefore stay in step.
 */
#include "engine/anim/easing.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kHalfPi = 1.57079632679f;
constexpr float kPiF = 3.14159265359f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each shifted to its own lowest point. The first reaches 1 at
// t = 1/2.75; the second dips to 0.75 at 1.5/2.75.
float out_bounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The in, out and in-out forms of a curve given by its in form.
float ease_in(float (*in)(float), float t) { return in(t); }
// The in curve turned half a circle: quad at 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
float ease_out(float (*in)(float), float t) { return 1 - in(1 - t); }
// Two half-size copies that meet at 0.5: quad at 0.25 gives 0.25 / 2 = 0.125.
float ease_in_out(float (*in)(float), float t) { return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; }

float in_sine(float t) { return 1 - std::cos(t * kHalfPi); }
float in_quad(float t) { return t * t; }
float in_cubic(float t) { return t * t * t; }
float in_quart(float t) { return t * t * t * t; }
float in_quint(float t) { return t * t * t * t * t; }
// The power alone would give about 0.001 at 0, so the start is set exactly.
float in_expo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
float in_circ(float t) { return 1 - std::sqrt(1 - t * t); }
float in_elastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  constexpr float period = 0.3f;
  return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1 - period / 4) * 2 * kPiF / period);
}
float in_back(float t) { return t * t * ((kBack + 1) * t - kBack); }
float in_back_in_out(float t) { return t * t * ((kBackInOut + 1) * t - kBackInOut); }
float in_bounce(float t) { return 1 - out_bounce(1 - t); }

using Curve = float (*)(float);
// One in function per family, in enum order.
constexpr std::array<Curve, 10> kCurves = {in_sine, in_quad, in_cubic,   in_quart, in_quint,
                                           in_expo, in_circ, in_elastic, in_back,  in_bounce};

constexpr std::array<std::string_view, kEasingCount> kNames = {
    "Linear",       "InSine",     "OutSine",   "InOutSine", "InQuad",     "OutQuad",   "InOutQuad",  "InCubic",
    "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",
    "InExpo",       "OutExpo",    "InOutExpo", "InCirc",    "OutCirc",    "InOutCirc", "InElastic",  "OutElastic",
    "InOutElastic", "InBack",     "OutBack",   "InOutBack", "InBounce",   "OutBounce", "InOutBounce"};

}  // namespace

float ease_value(Easing ease, float t) {
  // Written as a negation so that NaN also returns 0.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  const int index = static_cast<int>(ease);
  if (index <= 0 || index >= kEasingCount) return t;
  // Linear is 0 and each family takes three numbers: in_out_quad is 6, so family 5 / 3 = 1 and
  // form 5 % 3 = 2.
  const int family = (index - 1) / 3;
  const int form = (index - 1) % 3;
  // The in-out back curve overshoots by a wider constant, as in the classic set.
  const Curve in = ease == Easing::in_out_back ? in_back_in_out : kCurves[static_cast<std::size_t>(family)];
  switch (form) {
    case 0:
      return ease_in(in, t);
    case 1:
      return ease_out(in, t);
    default:
      return ease_in_out(in, t);
  }
}

std::string_view ease_name(Easing ease) {
  const int index = static_cast<int>(ease);
  return index >= 0 && index < kEasingCount ? kNames[static_cast<std::size_t>(index)] : std::string_view("Linear");
}

// The match is exact, so "inquad" gives nullopt.
std::optional<Easing> ease_from_name(std::string_view name) {
  for (int i = 0; i < kEasingCount; ++i)
    if (kNames[static_cast<std::size_t>(i)] == name) return static_cast<Easing>(i);
  return std::nullopt;
}

}  // namespace engine
