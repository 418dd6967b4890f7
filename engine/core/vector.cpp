/*
 * Holds the vector operations that need a guard against tiny lengths, rounding or out-of-range
 * parameters, so that degenerate input gives a defined result in place of a division by zero.
 */
#include "engine/core/vector.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kNormalizeEpsilon = 1e-5f;
}

Vector2 Vector2::normalized() const {
  const float length = magnitude();
  return length > kNormalizeEpsilon ? *this / length : Vector2{};
}

Vector2 Vector2::lerp(Vector2 a, Vector2 b, float t) { return lerp_unclamped(a, b, clamp01(t)); }

Vector3 Vector3::normalized() const {
  const float length = magnitude();
  return length > kNormalizeEpsilon ? *this / length : Vector3{};
}

float Vector3::angle(Vector3 from, Vector3 to) {
  const float denominator = std::sqrt(from.sqr_magnitude() * to.sqr_magnitude());
  if (denominator < 1e-15f) return 0;
  // Rounding can push the quotient just past 1, where acos returns NaN.
  const float cosine = std::clamp(dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * kRadiansToDegrees;
}

Vector3 Vector3::lerp(Vector3 a, Vector3 b, float t) { return lerp_unclamped(a, b, clamp01(t)); }

Vector3 Vector3::move_towards(Vector3 current, Vector3 target, float max_delta) {
  const Vector3 to = target - current;
  const float distance_left = to.magnitude();
  // The zero test matters for a negative max_delta, which would otherwise divide by zero.
  if (distance_left <= max_delta || distance_left == 0.0f) return target;
  return current + to / distance_left * max_delta;
}

Vector3 Vector3::project(Vector3 v, Vector3 on_normal) {
  const float length_squared = on_normal.sqr_magnitude();
  if (length_squared < 1e-15f) return {};
  return on_normal * (dot(v, on_normal) / length_squared);
}

Vector3 Vector3::project_on_plane(Vector3 v, Vector3 plane_normal) { return v - project(v, plane_normal); }

bool approximately(float a, float b) {
  // The absolute floor 1e-5 rules up to magnitude 10; at 1000 the tolerance is 0.001.
  return std::fabs(a - b) <= std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-5f);
}

// Compares squared lengths, so the limit is a distance of 1e-4.
bool approximately(Vector3 a, Vector3 b) { return (a - b).sqr_magnitude() < 1e-8f; }

}  // namespace engine
