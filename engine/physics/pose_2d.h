// pose_2d.h — a transform's place in the 2D simulation: x, y and the angle about z.
#pragma once

#include <cmath>

#include "engine/core/transform.h"

namespace engine {

struct Pose2D {
  float x = 0;
  float y = 0;
  float degrees = 0;  // about z

  bool operator==(const Pose2D&) const = default;
  bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(degrees); }
  float radians() const { return degrees * kDegreesToRadians; }

  static Pose2D of(const Transform& transform) {
    const Vector3 p = transform.position();
    return {p.x, p.y, transform.euler_angles().z};
  }
};

}  // namespace engine
