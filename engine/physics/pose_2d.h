// pose_2d.h — a transform's place in the 2D simulation: x, y and the angle about z, and
// the bounds of the values the simulation is given.
//
// Box2D stops the process on values it cannot compute with (a mass that overflows, a
// position that became not-a-number), so every value handed to it is checked against
// these bounds first; outside them it is refused with an error line.
#pragma once

#include <cmath>

#include "engine/core/transform.h"

namespace engine {

inline constexpr float kMaxCoordinate2D = 1e7f;  // |x| and |y| of positions
inline constexpr float kMaxExtent2D = 1e5f;      // half sizes and radii of shapes
inline constexpr float kMaxSpeed2D = 1e6f;       // velocities set by code
inline constexpr float kMaxForce2D = 1e9f;       // forces and impulses
inline constexpr float kMaxGravity2D = 1e6f;     // each component of the gravity

// Finite and at most `limit` in size.
inline bool within(float v, float limit) { return std::fabs(v) <= limit; }

struct Pose2D {
  float x = 0;
  float y = 0;
  float degrees = 0;  // about z

  bool operator==(const Pose2D&) const = default;
  // Finite, and inside the world the simulation can compute in.
  bool usable() const { return within(x, kMaxCoordinate2D) && within(y, kMaxCoordinate2D) && std::isfinite(degrees); }
  float radians() const { return degrees * kDegreesToRadians; }

  static Pose2D of(const Transform& transform) {
    const Vector3 p = transform.position();
    return {p.x, p.y, transform.euler_angles().z};
  }
};

}  // namespace engine
