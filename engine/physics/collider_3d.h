// collider_3d.h — simple 3D trigger volumes.
//
//   Collider3D       a box (centre, size) or a sphere (centre, radius) in the object's
//                    local units, axis-aligned in the world (rotation is not followed)
//   TriggerScene3D   one per world: inside every fixed physics step it finds the pairs
//                    of enabled volumes that overlap where at least one is a trigger, and
//                    sends on_trigger_enter to both objects when a pair begins to overlap
//
// Sizes are multiplied by the absolute world scale. A volume whose values are not
// finite overlaps nothing.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/core/world.h"

namespace engine {

enum class VolumeShape3D { box, sphere };

class Collider3D final : public Component {
 public:
  VolumeShape3D shape_ = VolumeShape3D::box;
  Vector3 center_;         // relative to the object, local units
  Vector3 size_{1, 1, 1};  // box
  float radius_ = 0.5f;    // sphere (times the largest scale)
  bool is_trigger_ = true;

  bool overlaps(const Collider3D& other) const;

 protected:
  void on_enable() override;
  void on_disable() override;
};

class TriggerScene3D final : public WorldExtension {
 public:
  explicit TriggerScene3D(World& world);
  ~TriggerScene3D() override;
  TriggerScene3D(const TriggerScene3D&) = delete;
  TriggerScene3D& operator=(const TriggerScene3D&) = delete;

  void add(Collider3D& volume) { volumes_.push_back(&volume); }
  void remove(Collider3D& volume);

 private:
  void step();

  World& world_;
  std::vector<Collider3D*> volumes_;                           // enabled volumes
  std::vector<std::pair<Collider3D*, Collider3D*>> touching_;  // overlapping after the last step
  ServiceId service_ = 0;
};

}  // namespace engine
