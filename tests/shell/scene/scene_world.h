// A world for the scene components: the scriptable input fed each frame, a screen, an event
// system, and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_target.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"

namespace scene_test {

using engine::Input;
using engine::KeyCode;
using engine::Vector3;

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SceneWorld : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.1;

  void SetUp() override {
    engine::Screen::set_size(400, 300);
    engine::Input::reset();
    engine::Input::attach(world);
  }
  void TearDown() override { engine::Input::reset(); }

  void frames(int count, double dt = kFrame) {
    for (int i = 0; i < count; ++i) world.step(dt);
  }
  // Errors logged so far that contain the text.
  bool logged_error(const std::string& text) const { return log->contains(engine::LogLevel::error, text); }

  std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink{log};
  engine::World world;
};

inline void expect_near(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace scene_test
