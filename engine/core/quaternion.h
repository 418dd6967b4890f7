// quaternion.h — rotations as unit quaternions.
//
//   Quaternion::identity / euler / angle_axis / look_rotation / from_to_rotation
//   operator*            composition (a * b applies b first) and rotation of a vector
//   euler_angles         back to degrees about x, y, z, each in [0, 360)
//   inverse, dot, angle, slerp
//
// Euler angles are degrees; the rotation applies z first, then x, then y, each
// about the world axes. Positive angles turn clockwise when looking along the axis
// (left-handed world): rotating forward by +90 about y gives right.
#pragma once

#include "engine/core/vector.h"

namespace engine {

struct Quaternion {
  float x = 0;  // vector part
  float y = 0;
  float z = 0;
  float w = 1;  // scalar part

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_value, float y_value, float z_value, float w_value)
      : x(x_value), y(y_value), z(z_value), w(w_value) {}

  // ---- Construction ----
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion euler(float x_degrees, float y_degrees, float z_degrees);
  static Quaternion euler(Vector3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }
  // Rotation by angle degrees about axis (any length but zero; zero gives identity).
  static Quaternion angle_axis(float degrees, Vector3 axis);
  // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
  // A zero forward gives identity; forward parallel to up picks a stable up.
  static Quaternion look_rotation(Vector3 forward, Vector3 up = Vector3::up());
  // Shortest rotation that turns direction `from` into direction `to`.
  static Quaternion from_to_rotation(Vector3 from, Vector3 to);

  // ---- Use ----
  Quaternion operator*(Quaternion o) const;
  Vector3 operator*(Vector3 v) const;
  constexpr bool operator==(const Quaternion&) const = default;

  // Degrees about x, y, z such that euler(result) gives this rotation.
  Vector3 euler_angles() const;
  Quaternion normalized() const;
  // Inverse of a unit quaternion (its conjugate).
  constexpr Quaternion inverse() const { return {-x, -y, -z, w}; }

  static constexpr float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations, 0..180.
  static float angle(Quaternion a, Quaternion b);
  // Spherical interpolation along the shorter arc, t clamped to [0, 1].
  static Quaternion slerp(Quaternion a, Quaternion b, float t);
  // Turns from towards to by at most max_degrees.
  static Quaternion rotate_towards(Quaternion from, Quaternion to, float max_degrees);
};

// True when both describe the same rotation within a small angle.
bool approximately(Quaternion a, Quaternion b);

}  // namespace engine
