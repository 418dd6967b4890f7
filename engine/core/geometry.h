// geometry.h — colours, rectangles, planes, boxes and the camera frustum test.
//
//   Color                    linear RGBA in [0, 1], with lerp and a few named colours
//   Rect                     axis-aligned rectangle from a corner and a size
//   Plane                    normal and distance; signed distance to points
//   Bounds                   axis-aligned box from centre and extents
//   calculate_frustum_planes six planes of a camera: left, right, bottom, top, near, far
//   test_planes_aabb         box inside or crossing all planes
#pragma once

#include <array>

#include "engine/core/matrix4x4.h"
#include "engine/core/vector.h"

namespace engine {

// ---- Color --------------------------------------------------------------------

struct Color {
  float r = 0;  // red
  float g = 0;  // green
  float b = 0;  // blue
  float a = 1;  // alpha, 1 opaque

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1) : r(red), g(green), b(blue), a(alpha) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr bool operator==(const Color&) const = default;

  // Interpolation with t clamped to [0, 1].
  static Color lerp(Color from, Color to, float t);
};

// ---- Rect -----------------------------------------------------------------------

struct Rect {
  float x = 0;  // left edge
  float y = 0;  // bottom edge (top in GUI coordinates)
  float width = 0;
  float height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_value, float y_value, float w, float h) : x(x_value), y(y_value), width(w), height(h) {}
  static constexpr Rect from_min_max(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vector2 size() const { return {width, height}; }
  // Min edges inclusive, max edges exclusive.
  constexpr bool contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool overlaps(const Rect& o) const {
    return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
  }
  constexpr bool operator==(const Rect&) const = default;
};

// ---- Plane ------------------------------------------------------------------------

struct Plane {
  Vector3 normal{0, 1, 0};  // unit normal, points to the positive side
  float distance = 0;       // dot(normal, p) + distance = 0 for points on the plane

  constexpr Plane() = default;
  Plane(Vector3 in_normal, float in_distance);  // normalises
  Plane(Vector3 in_normal, Vector3 point);      // through a point
  Plane(Vector3 a, Vector3 b, Vector3 c);       // through three points, clockwise seen from the front

  constexpr float get_distance_to_point(Vector3 p) const { return Vector3::dot(normal, p) + distance; }
  constexpr bool get_side(Vector3 p) const { return get_distance_to_point(p) > 0; }
  Vector3 closest_point_on_plane(Vector3 p) const { return p - normal * get_distance_to_point(p); }
};

// ---- Bounds -------------------------------------------------------------------------

struct Bounds {
  Vector3 center;   // middle of the box
  Vector3 extents;  // half the size, each component >= 0

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 in_center, Vector3 size) : center(in_center), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void set_min_max(Vector3 min, Vector3 max);
  // Grows the box to contain p or the other box.
  void encapsulate(Vector3 p);
  void encapsulate(const Bounds& other);
  void expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
  // Faces included.
  bool contains(Vector3 p) const;
  bool intersects(const Bounds& other) const;
  Vector3 closest_point(Vector3 p) const;
};

// ---- Camera frustum ---------------------------------------------------------------------

// The six planes of the view volume of world_to_clip (projection * world-to-camera),
// normals pointing inwards, in the order left, right, bottom, top, near, far.
std::array<Plane, 6> calculate_frustum_planes(const Matrix4x4& world_to_clip);

// True when the box lies inside the planes or crosses them (conservative: a box near a
// frustum corner may pass although it is outside; culling only needs no false "outside").
bool test_planes_aabb(const std::array<Plane, 6>& planes, const Bounds& box);

}  // namespace engine
