// vector.h — small fixed-size vectors of 32-bit floats.
//
//   Vector2   x, y       (screen and interface positions)
//   Vector3   x, y, z    (world positions and directions; y is up, z is forward)
//   Vector4   x, y, z, w (homogeneous points, shader parameters)
//
// The world is left-handed: right = +x, up = +y, forward = +z.
// All operations are component-wise unless named otherwise.
#pragma once

#include <cmath>

namespace engine {

// ---- Vector2 ------------------------------------------------------------------

struct Vector2 {
  float x = 0;  // horizontal
  float y = 0;  // vertical

  constexpr Vector2() = default;
  constexpr Vector2(float x_value, float y_value) : x(x_value), y(y_value) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  constexpr Vector2& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector2&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float sqr_magnitude() const { return x * x + y * y; }
  // Unit vector in the same direction; zero when the length is (nearly) zero.
  Vector2 normalized() const;

  static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  // Unclamped linear interpolation: t = 0 gives a, t = 1 gives b.
  static constexpr Vector2 lerp_unclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  // Interpolation with t clamped to [0, 1].
  static Vector2 lerp(Vector2 a, Vector2 b, float t);
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

// ---- Vector3 ------------------------------------------------------------------

struct Vector3 {
  float x = 0;  // right
  float y = 0;  // up
  float z = 0;  // forward

  constexpr Vector3() = default;
  constexpr Vector3(float x_value, float y_value, float z_value) : x(x_value), y(y_value), z(z_value) {}
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y) {}  // NOLINT: implicit like the 2D/3D mix in the shell code

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;
  constexpr explicit operator Vector2() const { return {x, y}; }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqr_magnitude() const { return x * x + y * y + z * z; }
  // No component is infinite or not a number.
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  // Unit vector in the same direction; zero when the length is (nearly) zero.
  Vector3 normalized() const;

  static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Cross product; in the left-handed world cross(right, up) = forward.
  static constexpr Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  // Angle between two directions in degrees, 0..180.
  static float angle(Vector3 from, Vector3 to);
  static constexpr Vector3 lerp_unclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Interpolation with t clamped to [0, 1].
  static Vector3 lerp(Vector3 a, Vector3 b, float t);
  // Moves current towards target by at most max_delta, never past it.
  static Vector3 move_towards(Vector3 current, Vector3 target, float max_delta);
  static Vector3 project(Vector3 v, Vector3 on_normal);
  static Vector3 project_on_plane(Vector3 v, Vector3 plane_normal);
  static constexpr Vector3 min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// ---- Vector4 ------------------------------------------------------------------

struct Vector4 {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;  // 1 for points, 0 for directions

  constexpr Vector4() = default;
  constexpr Vector4(float x_value, float y_value, float z_value, float w_value)
      : x(x_value), y(y_value), z(z_value), w(w_value) {}
  constexpr Vector4(Vector3 v, float w_value) : x(v.x), y(v.y), z(v.z), w(w_value) {}

  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vector4&) const = default;
  constexpr explicit operator Vector3() const { return {x, y, z}; }

  static constexpr float dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  float magnitude() const { return std::sqrt(dot(*this, *this)); }
};

// ---- Scalar helpers -------------------------------------------------------------

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegreesToRadians = kPi / 180.0f;
inline constexpr float kRadiansToDegrees = 180.0f / kPi;

constexpr float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// True when a and b differ by no more than a few float steps of their size.
bool approximately(float a, float b);
bool approximately(Vector3 a, Vector3 b);

}  // namespace engine
