/*
 * Colour blending, plane construction, box arithmetic and the frustum test for culling. Boxes are
 * kept as centre and half size, so the box operations convert to corners and work per axis.
 * calculate_frustum_planes yields planes facing inwards, and test_planes_aabb relies on that sign.
 */
#include "engine/core/geometry.h"

#include <cmath>

namespace engine {

Color Color::lerp(Color from, Color to, float t) {
  t = clamp01(t);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Plane::Plane(Vector3 in_normal, float in_distance) : normal(in_normal.normalized()), distance(in_distance) {}

// The distance is negated so that the given point evaluates to 0: normal (0, 2, 0) and point (0,
// 3, 0) give distance -3.
Plane::Plane(Vector3 in_normal, Vector3 point)
    : normal(in_normal.normalized()), distance(-Vector3::dot(in_normal.normalized(), point)) {}

// distance may read the normal member because Plane declares normal first.
Plane::Plane(Vector3 a, Vector3 b, Vector3 c)
    : normal(Vector3::cross(b - a, c - a).normalized()), distance(-Vector3::dot(normal, a)) {}

// min must not exceed max on any axis, or extents turn negative. Corners (0, 0, 0) and (4, 2, 2)
// give extents and centre (2, 1, 1).
void Bounds::set_min_max(Vector3 min, Vector3 max) {
  extents = (max - min) * 0.5f;
  center = min + extents;
}

// The current box stays included, even one of zero size, which counts as a point.
void Bounds::encapsulate(Vector3 p) { set_min_max(Vector3::min(min(), p), Vector3::max(max(), p)); }

void Bounds::encapsulate(const Bounds& other) {
  set_min_max(Vector3::min(min(), other.min()), Vector3::max(max(), other.max()));
}

bool Bounds::contains(Vector3 p) const {
  const Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& other) const {
  const Vector3 lo = min(), hi = max(), olo = other.min(), ohi = other.max();
  return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
}

// Clamps each coordinate separately, so a point inside comes back unchanged.
Vector3 Bounds::closest_point(Vector3 p) const { return Vector3::max(min(), Vector3::min(max(), p)); }

std::array<Plane, 6> calculate_frustum_planes(const Matrix4x4& world_to_clip) {
  // A clip-space point is inside when -w <= x, y, z <= w: each bound is a plane
  // row3 +- rowN in world space.
  const Vector4 r0 = world_to_clip.row(0), r1 = world_to_clip.row(1), r2 = world_to_clip.row(2),
                r3 = world_to_clip.row(3);
  const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 6; ++i) {
    const Vector3 n{rows[i].x, rows[i].y, rows[i].z};
    const float length = n.magnitude();
    // Normal and distance share one divisor, so the plane stays the same while its distances
    // become world units. A zero length is left undivided.
    planes[static_cast<size_t>(i)].normal = length > 0 ? n / length : n;
    planes[static_cast<size_t>(i)].distance = length > 0 ? rows[i].w / length : rows[i].w;
  }
  return planes;
}

bool test_planes_aabb(const std::array<Plane, 6>& planes, const Bounds& box) {
  for (const Plane& plane : planes) {
    // Distance of the box corner furthest along the normal.
    const float reach = std::fabs(plane.normal.x) * box.extents.x + std::fabs(plane.normal.y) * box.extents.y +
                        std::fabs(plane.normal.z) * box.extents.z;
    // A centre at -3 with reach 2 gives -1, wholly outside; with reach 3 the box touches the plane
    // and passes.
    if (plane.get_distance_to_point(box.center) + reach < 0) return false;
  }
  return true;
}

}  // namespace engine
