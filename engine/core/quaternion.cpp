/*
 * Builds, combines and converts rotations. Angles enter and leave in degrees, while the
 * trigonometry works in radians on half angles. The public constructors end in angle_axis, in
 * from_axes, or in identity when a direction has no length, and slerp and angle serve
 * rotate_towards. Cosines are limited to the range acos accepts, because rounding can push them
 * slightly past 1.
 */
#include "engine/core/quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/matrix4x4.h"

namespace engine {
namespace {

// Rotation from three orthonormal axes (the columns of a rotation matrix).
Quaternion from_axes(Vector3 right, Vector3 up, Vector3 forward) {
  const float m00 = right.x, m01 = up.x, m02 = forward.x;
  const float m10 = right.y, m11 = up.y, m12 = forward.y;
  const float m20 = right.z, m21 = up.z, m22 = forward.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // The branches pick a component that is well away from zero to divide by, so the result stays
  // accurate. A half turn about y has diagonal -1, 1, -1 and trace -1: the m11 branch gets s = 4
  // and y = 1, where the first formula would divide by zero.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

float wrap_degrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
  if (wrapped < 0) wrapped += 360.0f;
  // A tiny negative value plus 360 can round to exactly 360, which must become 0 to stay inside
  // [0, 360).
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  return wrapped;
}

}  // namespace

Quaternion Quaternion::angle_axis(float degrees, Vector3 axis) {
  const Vector3 unit = axis.normalized();
  if (unit.sqr_magnitude() == 0) return identity();
  // A quaternion stores half the angle: 90 degrees about y gives y and w both about 0.7071.
  const float half = degrees * kDegreesToRadians * 0.5f;
  const float s = std::sin(half);
  return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quaternion Quaternion::euler(float x_degrees, float y_degrees, float z_degrees) {
  // z first, then x, then y, about the world axes.
  return angle_axis(y_degrees, Vector3::up()) * angle_axis(x_degrees, Vector3::right()) *
         angle_axis(z_degrees, Vector3::forward());
}

Quaternion Quaternion::look_rotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f.sqr_magnitude() == 0) return identity();
  // The operand order matters: up cross forward gives right in this left-handed world, and
  // swapping them would mirror the axes.
  Vector3 r = Vector3::cross(up, f).normalized();
  // Forward is parallel to up here, so the cross product offers no right axis.
  if (r.sqr_magnitude() == 0) return from_to_rotation(Vector3::forward(), f);
  const Vector3 u = Vector3::cross(f, r);
  return from_axes(r, u, f);
}

Quaternion Quaternion::from_to_rotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a.sqr_magnitude() == 0 || b.sqr_magnitude() == 0) return identity();
  const float cosine = std::clamp(Vector3::dot(a, b), -1.0f, 1.0f);
  if (cosine > 0.999999f) return identity();
  // For opposite directions the cross product vanishes, yet any perpendicular axis gives a valid
  // half turn. Crossing with right fails when a itself lies along x, so up takes over there.
  if (cosine < -0.999999f) {
    Vector3 axis = Vector3::cross(Vector3::right(), a);
    if (axis.sqr_magnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
    return angle_axis(180.0f, axis);
  }
  return angle_axis(std::acos(cosine) * kRadiansToDegrees, Vector3::cross(a, b));
}

Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  // v + 2w(q x v) + 2 q x (q x v), with q the vector part.
  const Vector3 q{x, y, z};
  // This short form holds for unit quaternions; another length would distort the vector.
  const Vector3 t = Vector3::cross(q, v) * 2.0f;
  return v + t * w + Vector3::cross(q, t);
}

Vector3 Quaternion::euler_angles() const {
  const Matrix4x4 m = Matrix4x4::rotate(*this);
  const float sin_x = std::clamp(-m(1, 2), -1.0f, 1.0f);
  float ex, ey, ez;
  if (std::fabs(sin_x) < 0.9999f) {
    ex = std::asin(sin_x);
    ey = std::atan2(m(0, 2), m(2, 2));
    ez = std::atan2(m(1, 0), m(1, 1));
  } else {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    ex = sin_x > 0 ? kPi / 2 : -kPi / 2;
    ey = std::atan2(-m(2, 0), m(0, 0));
    ez = 0;
  }
  return {wrap_degrees(ex * kRadiansToDegrees), wrap_degrees(ey * kRadiansToDegrees),
          wrap_degrees(ez * kRadiansToDegrees)};
}

Quaternion Quaternion::normalized() const {
  const float length = std::sqrt(dot(*this, *this));
  if (length < 1e-12f) return identity();
  return {x / length, y / length, z / length, w / length};
}

float Quaternion::angle(Quaternion a, Quaternion b) {
  // q and -q describe the same rotation, so the sign of the dot product is dropped.
  const float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
  // Angles below roughly 0.16 degrees come back as exactly 0, which rotate_towards relies on to
  // detect arrival.
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRadiansToDegrees;
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
  t = clamp01(t);
  float d = dot(a, b);
  // Negating b keeps its rotation but moves it to the near side, so the blend takes the shorter
  // arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Close to parallel, sin_theta nears zero and the division below would break down; a normalized
  // linear blend is practically the same there.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  const float theta = std::acos(d);
  const float sin_theta = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / sin_theta;
  const float wb = std::sin(t * theta) / sin_theta;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::rotate_towards(Quaternion from, Quaternion to, float max_degrees) {
  const float total = angle(from, to);
  if (total == 0) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. The zero case has already returned, so the
  // division is sound.
  return slerp(from, to, std::min(1.0f, max_degrees / total));
}

bool approximately(Quaternion a, Quaternion b) { return Quaternion::angle(a, b) < 0.01f; }

}  // namespace engine
