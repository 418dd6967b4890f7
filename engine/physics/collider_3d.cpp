/*
 * Finds overlapping trigger volumes by testing pairs directly, without a physics library. Enabled
 * colliders add themselves to TriggerScene3D, whose step() turns each pair into world-space
 * volumes, tests them and compares the result with touching_, the pairs of the step before. Only
 * pairs missing from that list send trigger hooks, so a lasting overlap is reported once.
 */
#include "engine/physics/collider_3d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

struct Volume {
  Vector3 center;
  Vector3 half;  // box half extents; x is the radius of a sphere
  bool sphere;
};

Vector3 abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Sizes use the absolute scale while the centre offset keeps its sign. A box of size (1, 2, 1) at
// scale (2, 1, 1) gets half extents (1, 1, 0.5).
Volume world_volume(const Collider3D& c) {
  const Vector3 scale = abs(c.transform().lossy_scale());
  const Vector3 center = c.transform().position() + Vector3::scale(c.center_, c.transform().lossy_scale());
  if (c.shape_ == VolumeShape3D::sphere) {
    const float r = std::fabs(c.radius_) * std::max({scale.x, scale.y, scale.z});
    return {center, {r, r, r}, true};
  }
  return {center, Vector3::scale(abs(c.size_), scale) * 0.5f, false};
}

// Squared distance from p to the box; NaN compares false below, so such volumes miss.
float box_distance_squared(Vector3 p, const Volume& box) {
  float sum = 0;
  // Per axis, how far p lies beyond the box's face; negative means within its span and adds
  // nothing. A point 3 from the centre on x with a half extent of 1, and inside on y and z, gives
  // 2 * 2 = 4, so a sphere of radius 2 just touches.
  const float d[3] = {std::fabs(p.x - box.center.x) - box.half.x, std::fabs(p.y - box.center.y) - box.half.y,
                      std::fabs(p.z - box.center.z) - box.half.z};
  for (float v : d) sum += v > 0 ? v * v : 0;
  // The sum above counts a NaN axis as 0, which would pass for a hit, so NaN is returned
  // explicitly.
  if (std::isnan(d[0]) || std::isnan(d[1]) || std::isnan(d[2])) return NAN;
  return sum;
}

// Touching counts as overlapping. Two boxes must overlap on all three axes; a sphere meets a box
// when the box's nearest point is within its radius.
bool overlap(const Volume& a, const Volume& b) {
  if (a.sphere && b.sphere) {
    const float r = a.half.x + b.half.x;
    return (a.center - b.center).sqr_magnitude() <= r * r;
  }
  if (a.sphere) return box_distance_squared(a.center, b) <= a.half.x * a.half.x;
  if (b.sphere) return box_distance_squared(b.center, a) <= b.half.x * b.half.x;
  return std::fabs(a.center.x - b.center.x) <= a.half.x + b.half.x &&
         std::fabs(a.center.y - b.center.y) <= a.half.y + b.half.y &&
         std::fabs(a.center.z - b.center.z) <= a.half.z + b.half.z;
}

}  // namespace

bool Collider3D::overlaps(const Collider3D& other) const { return overlap(world_volume(*this), world_volume(other)); }

void Collider3D::on_enable() { world().extension<TriggerScene3D>().add(*this); }

void Collider3D::on_disable() {
  if (auto* scene = world().find_extension<TriggerScene3D>()) scene->remove(*this);
}

TriggerScene3D::TriggerScene3D(World& world) : world_(world) {
  service_ = world_.add_frame_service(FramePhase::physics_step, [this] { step(); });
}

// The registered callback holds this scene's pointer, so it must be removed before the scene is
// gone.
TriggerScene3D::~TriggerScene3D() { world_.remove_frame_service(service_); }

void TriggerScene3D::remove(Collider3D& volume) {
  std::erase(volumes_, &volume);
  // Forgetting the pairs drops pointers to the volume and makes it start fresh: disabled and
  // enabled again inside another volume, it is reported again.
  std::erase_if(touching_, [&](const auto& pair) { return pair.first == &volume || pair.second == &volume; });
}

void TriggerScene3D::step() {
  std::vector<std::pair<Collider3D*, Collider3D*>> touching;
  std::vector<std::pair<Handle<Collider3D>, Handle<Collider3D>>> began;
  // Visits each pair once, so the cost grows with the square of the count: 100 volumes make 4,950
  // pairs.
  for (std::size_t i = 0; i < volumes_.size(); ++i) {
    for (std::size_t j = i + 1; j < volumes_.size(); ++j) {
      Collider3D* a = volumes_[i];
      Collider3D* b = volumes_[j];
      if (&a->object() == &b->object() || !(a->is_trigger_ || b->is_trigger_) || !a->overlaps(*b)) continue;
      // The pair is ordered by address so that the search in touching_ matches whatever order the
      // volumes are listed in.
      touching.push_back(std::minmax(a, b));
      if (std::find(touching_.begin(), touching_.end(), touching.back()) == touching_.end()) began.emplace_back(a, b);
    }
  }
  // Stored before any hook runs, so that a remove() called from a hook edits the current list.
  touching_ = std::move(touching);
  // Hooks may enable or disable volumes, which edits the lists: send after the walk.
  for (const auto& [a, b] : began) {
    if (!a || !b) continue;
    world_.send_trigger_enter(a->object(), *b.get());
    world_.send_trigger_enter(b->object(), *a.get());
  }
}

}  // namespace engine
