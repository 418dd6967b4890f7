/*
 * Checks when Collider3D volumes report an overlap, with a ContactLog on the objects to collect
 * the reports as strings. One test slides a sphere through a box trigger by way of Slider and
 * counts entries; the other sets up overlaps that must stay silent. Contacts are worked out while
 * the world steps, so logs are read only after stepping.
 */
#include <gtest/gtest.h>

#include <limits>

#include "contact_log.h"
#include "engine/core/world.h"
#include "engine/physics/collider_3d.h"

using engine::Collider3D;
using engine::SceneObject;
using engine::VolumeShape3D;
using engine_test::ContactLog;

namespace {

// Moves its object along x every physics step.
struct Slider : engine::Component {
  float speed = 1;
  void on_physics_step() override {
    // Sets the position directly, without a body, so the distance is exactly speed times the step:
    // 2 * 0.02 = 0.04 units.
    transform().set_position(transform().position() + engine::Vector3{speed * world().time().delta_time(), 0, 0});
  }
};

}  // namespace

TEST(Trigger3D, ASphereCrossingABoxTriggerEntersOnceAndAgainAfterLeaving) {
  engine::World world;
  SceneObject& zone = world.create_object("zone");
  // Reaches 1 unit from the origin each way. is_trigger_ keeps its default here, which makes this
  // the trigger of the pair.
  zone.add_component<Collider3D>()->size_ = {2, 2, 2};
  auto& zone_log = *zone.add_component<ContactLog>();

  SceneObject& ball = world.create_object("ball");
  ball.transform().set_position({-3, 0, 0});
  auto& volume = *ball.add_component<Collider3D>();
  volume.shape_ = VolumeShape3D::sphere;
  // The ball is solid; one trigger in the pair is enough for both sides to be told.
  volume.is_trigger_ = false;
  auto& ball_log = *ball.add_component<ContactLog>();
  auto& slider = *ball.add_component<Slider>();
  slider.speed = 2;

  for (int i = 0; i < 100; ++i) world.step(0.02);  // -3 to +1: inside from x = -1.5
  // The ball has been inside for over half of these steps, so a single entry shows that staying
  // inside is not reported again.
  EXPECT_EQ(zone_log.entries, (std::vector<std::string>{"trigger3d:ball"}));
  EXPECT_EQ(ball_log.entries, (std::vector<std::string>{"trigger3d:zone"}));

  for (int i = 0; i < 50; ++i) world.step(0.02);  // out past x = 1.5, then back in
  slider.speed = -2;
  for (int i = 0; i < 50; ++i) world.step(0.02);
  // From x = 1 the ball goes to 3 and returns to 1. The second entry is the return; leaving added
  // none.
  EXPECT_EQ(zone_log.entries.size(), 2u);
}

// Volumes a and b share the default position and overlap fully, but neither is a trigger. c is a
// trigger, yet its NaN x must not count as touching anything. Only a keeps a log, and it could
// hear from either.
TEST(Trigger3D, TwoSolidVolumesOrANaNPositionReportNothing) {
  engine::World world;
  SceneObject& a = world.create_object("a");
  a.add_component<Collider3D>()->is_trigger_ = false;
  auto& log = *a.add_component<ContactLog>();
  SceneObject& b = world.create_object("b");
  b.add_component<Collider3D>()->is_trigger_ = false;
  SceneObject& c = world.create_object("c");
  c.transform().set_position({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  c.add_component<Collider3D>();
  world.step(0.02);
  EXPECT_TRUE(log.entries.empty());
}
