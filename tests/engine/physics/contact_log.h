// contact_log.h — a component that writes down the contact hooks its object receives.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collider_3d.h"

namespace engine_test {

struct ContactLog : engine::Component {
  std::vector<std::string> entries;  // "trigger2d:<other object>", "collision2d:...", "trigger3d:..."
  engine::Collision2D last_collision;

  void on_trigger_enter_2d(engine::Collider2D& other) override { entries.push_back("trigger2d:" + other.name()); }
  void on_collision_enter_2d(const engine::Collision2D& collision) override {
    entries.push_back("collision2d:" + collision.collider->name());
    last_collision = collision;
  }
  void on_trigger_enter(engine::Collider3D& other) override { entries.push_back("trigger3d:" + other.name()); }
};

}  // namespace engine_test
