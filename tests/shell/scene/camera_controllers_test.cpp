// The camera controllers on the scriptable input and the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "shell/scene/camera_around_target.h"
#include "shell/scene/camera_manual_controller.h"
#include "tests/shell/scene/scene_world.h"

namespace scene_test {
namespace {

class AroundTarget : public SceneWorld {
 protected:
  void SetUp() override {
    SceneWorld::SetUp();
    world.create_object("EventSystem").add_component<engine::EventSystem>();
    engine::SceneObject& pivot = world.create_object("Pivot");
    engine::SceneObject& camera = world.create_object("Camera");
    camera.transform().set_position({0, 0, -10});
    controller = camera.add_component<Coldfix::CameraAroundTarget>();
    controller->target = &pivot.transform();
    Input::move_mouse({10, 10});
    frames(1);
  }
  engine::Transform& camera() { return controller->transform(); }

  Coldfix::CameraAroundTarget* controller = nullptr;
};

struct InputCase {
  const char* what;
  int button;  // held mouse button, -1 none
  float dx, dy, wheel;
  float heading;     // camera's turn about y, degrees
  Vector3 expected;  // camera position after one 0.1 s frame, from (0, 0, -10)
};

TEST_F(AroundTarget, OneFrameOfInputMovesTheCameraAsTheButtonsSay) {
  // Pan 10 x 0.1 s per unit; zoom 50 x 0.1 s whatever the wheel's size.
  const std::vector<InputCase> cases = {
      {"mouse up with the right button: world -z", 1, 0, 1, 0, 0, {0, 0, -11}},
      {"... whatever the heading", 1, 0, 1, 0, 90, {0, 0, -11}},
      {"mouse right with the right button: to the camera's left", 1, 1, 0, 0, 0, {-1, 0, -10}},
      {"... in the camera's own axes", 1, 1, 0, 0, 90, {0, 0, -9}},
      {"a small wheel step", -1, 0, 0, 0.01f, 0, {0, 0, -5}},
      {"a large wheel step zooms the same", -1, 0, 0, 30, 0, {0, 0, -5}},
      {"wheel back", -1, 0, 0, -2, 0, {0, 0, -15}},
      {"motion without a button", -1, 3, 3, 0, 0, {0, 0, -10}},
      {"NaN motion is skipped", 1, kNaN, 1, 0, 0, {0, 0, -10}},
      {"NaN with the left button too", 0, 1, kNaN, 0, 0, {0, 0, -10}},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    camera().set_position({0, 0, -10});
    camera().set_euler_angles({0, c.heading, 0});
    if (c.button >= 0) Input::press_mouse_button(c.button);
    Input::set_axis("Mouse X", c.dx);
    Input::set_axis("Mouse Y", c.dy);
    Input::set_axis("Mouse ScrollWheel", c.wheel);
    frames(1);
    expect_near(camera().position(), c.expected);
    if (c.button >= 0) Input::release_mouse_button(c.button);
    Input::set_axis("Mouse X", 0);
    Input::set_axis("Mouse Y", 0);
    Input::set_axis("Mouse ScrollWheel", 0);
    frames(1);
  }
  EXPECT_EQ(log->count(engine::LogLevel::error), 1u) << "one line for NaN input, not one per frame";
}

TEST_F(AroundTarget, OrbitKeepsTheDistanceAndNothingClampsTheZoom) {
  Input::press_mouse_button(0);
  Input::set_axis("Mouse X", 4.5f);  // 4.5 x 200 x 0.1 = 90 degrees a frame
  frames(1);
  expect_near(camera().position(), {-10, 0, 0});
  expect_near(camera().forward(), {1, 0, 0});

  // Both at once: the vertical turn is about the right axis as the first turn left it,
  // (0, 0, -1) here, which lifts the camera over the target.
  camera().set_position({0, 0, -10});
  camera().set_euler_angles({0, 0, 0});
  Input::set_axis("Mouse Y", -4.5f);
  frames(1);
  expect_near(camera().position(), {0, 10, 0});
  Input::release_mouse_button(0);
  Input::set_axis("Mouse X", 0);
  Input::set_axis("Mouse Y", 0);

  // Forty frames of zoom at 5 units each go through the target and on: no limit.
  camera().set_position({0, 0, -10});
  camera().set_euler_angles({0, 0, 0});
  Input::set_axis("Mouse ScrollWheel", 1);
  frames(40);
  expect_near(camera().position(), {0, 0, 190});
  controller->aroundTarget.Zoom = false;
  frames(1);
  expect_near(camera().position(), {0, 0, 190});
}

TEST_F(AroundTarget, ThePointerOverTheInterfaceLeavesTheCameraAlone) {
  auto* canvas = world.create_object("Canvas").add_component<engine::Canvas>();
  engine::SceneObject& panel = world.create_object("Panel", &canvas->transform());
  panel.add_component<engine::RectTransform>()->set_layout({0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
  panel.add_component<engine::Image>();
  Input::move_mouse({50, 50});
  Input::press_mouse_button(1);
  Input::set_axis("Mouse Y", 1);
  Input::set_axis("Mouse ScrollWheel", 1);
  frames(3);
  expect_near(camera().position(), {0, 0, -10});
  Input::move_mouse({300, 200});
  Input::set_axis("Mouse X", 0);
  frames(1);
  expect_near(camera().position(), {0, 0, -6});  // off the panel: pan -1 on z, zoom +5
}

TEST_F(AroundTarget, AMissingTargetOrEventSystemIsOneErrorLineAndNoMotion) {
  controller->target = {};
  Input::press_mouse_button(0);
  Input::set_axis("Mouse X", 1);
  frames(3);
  expect_near(camera().position(), {0, 0, -10});
  EXPECT_TRUE(logged_error("CameraAroundTarget on \"Camera\": target is not set"));

  world.find("EventSystem")->set_active(false);
  Input::set_axis("Mouse ScrollWheel", 1);
  frames(3);
  expect_near(camera().position(), {0, 0, -10});
  EXPECT_TRUE(logged_error("no event system"));
  EXPECT_EQ(log->count(engine::LogLevel::error), 2u);
}

class ManualController : public SceneWorld {
 protected:
  void SetUp() override {
    SceneWorld::SetUp();
    engine::SceneObject& camera = world.create_object("Camera");
    controller = camera.add_component<Devp::CameraManualController>();
  }
  Vector3 position() const { return controller->transform().position(); }

  Devp::CameraManualController* controller = nullptr;
};

TEST_F(ManualController, ArrowsCountFromOneAndAHalfSecondsAndOnlyWhenPressedAfter) {
  Input::press_key(KeyCode::up_arrow);  // held from the first frame on
  frames(16);                           // DelayUse runs in the frame at 1.6 s
  expect_near(position(), {0, 0, 0});
  frames(3);
  expect_near(position(), {0, 0, 0});  // a key held before it became active is not seen

  // Up: 2 x 100 x 0.1 along forward; right: 100 x 0.1 along right; both: the sum.
  Input::release_key(KeyCode::up_arrow);
  frames(1);
  Input::press_key(KeyCode::up_arrow);
  frames(1);
  expect_near(position(), {0, 0, 20});
  Input::press_key(KeyCode::right_arrow);
  frames(1);
  expect_near(position(), {10, 0, 40});
  Input::release_key(KeyCode::up_arrow);
  Input::release_key(KeyCode::right_arrow);
  frames(1);
  expect_near(position(), {10, 0, 40});

  // Pitched down, forward stays level and the camera follows where others put it.
  controller->transform().set_euler_angles({45, 0, 0});
  controller->transform().set_position({0, 5, 0});
  frames(1);
  Input::press_key(KeyCode::up_arrow);
  frames(1);
  expect_near(position(), {0, 5, 20 * 0.70710678f});
  Input::release_key(KeyCode::up_arrow);
  frames(1);

  // A press and release within one frame leaves the key up.
  Input::press_key(KeyCode::left_arrow);
  Input::release_key(KeyCode::left_arrow);
  const Vector3 before = position();
  frames(2);
  expect_near(position(), before);
}

TEST_F(ManualController, ASpeedThatIsNotANumberLeavesTheCameraStill) {
  controller->speed = kNaN;
  frames(17);
  Input::press_key(KeyCode::up_arrow);
  frames(3);
  expect_near(position(), {0, 0, 0});
  EXPECT_EQ(log->count(engine::LogLevel::error), 1u);
  EXPECT_TRUE(logged_error("speed is not a number"));
}

}  // namespace
}  // namespace scene_test
