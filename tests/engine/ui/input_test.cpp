/*
 * Feeds raw key, mouse and scroll input to the static Input class and checks what a frame sees of
 * it. Input fed between steps is gathered and becomes visible at the next world step, while axis
 * overrides act at once.
 */
#include "engine/ui/input.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine {
namespace {

// Input is static and outlives a test, so it is reset before and after. The reset in TearDown runs
// while the world it was attached to still exists.
class InputSource : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::reset();
    Input::attach(world);
  }
  void TearDown() override { Input::reset(); }
  World world;
};

TEST_F(InputSource, PressesAndReleasesLastExactlyOneFrame) {
  Input::press_key(KeyCode::space);
  Input::press_mouse_button(1);
  world.step(0.02);
  EXPECT_TRUE(Input::get_key_down(KeyCode::space));
  EXPECT_TRUE(Input::get_key(KeyCode::space));
  EXPECT_TRUE(Input::get_mouse_button_down(1));
  EXPECT_FALSE(Input::get_mouse_button(0));
  world.step(0.02);
  EXPECT_FALSE(Input::get_key_down(KeyCode::space));
  EXPECT_TRUE(Input::get_key(KeyCode::space)) << "held until released";
  Input::release_key(KeyCode::space);
  world.step(0.02);
  EXPECT_TRUE(Input::get_key_up(KeyCode::space));
  EXPECT_FALSE(Input::get_key(KeyCode::space));
  world.step(0.02);
  EXPECT_FALSE(Input::get_key_up(KeyCode::space));

  // A tap fed between two frames is both down and up in one frame.
  Input::press_key(KeyCode::escape);
  Input::release_key(KeyCode::escape);
  world.step(0.02);
  EXPECT_TRUE(Input::get_key_down(KeyCode::escape));
  EXPECT_TRUE(Input::get_key_up(KeyCode::escape));
  EXPECT_FALSE(Input::get_key(KeyCode::escape));
}

TEST_F(InputSource, NamedAxesComeFromMovementScrollAndKeys) {
  Input::move_mouse({100, 100});
  // Sets the starting position, so the next frame's movement is measured from (100, 100).
  world.step(0.02);
  Input::move_mouse({130, 80});
  Input::scroll(0.5f);
  Input::press_key(KeyCode::left_arrow);
  world.step(0.02);
  // Movement is scaled by 0.1: +30 and -20 pixels read as 3 and -2.
  EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(Input::get_axis("Mouse Y"), -2.0f);
  EXPECT_FLOAT_EQ(Input::get_axis("Mouse ScrollWheel"), 0.5f);
  EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), -1.0f);
  EXPECT_FLOAT_EQ(Input::get_axis("Unknown"), 0.0f);
  world.step(0.02);
  EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 0.0f) << "no movement this frame";
  EXPECT_FLOAT_EQ(Input::get_axis("Mouse ScrollWheel"), 0.0f);
  // The override wins over the left arrow, which is still held. Clearing it brings the key's -1
  // back without another step.
  Input::set_axis("Horizontal", 0.25f);
  EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 0.25f);
  Input::clear_axis("Horizontal");
  EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), -1.0f);
  EXPECT_EQ(Input::mouse_position().x, 130);
}

}  // namespace
}  // namespace engine
