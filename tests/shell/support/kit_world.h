// A live app on the virtual clock for the kit and the tester tools: renderer and input
// attached, a 400x300 screen, a root canvas and an event system, a captured log and a
// persistent folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/render/render_target.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"

namespace shell_test {

class KitWorld : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;

  void SetUp() override {
    std::random_device random;
    folder = std::filesystem::temp_directory_path() / ("kit-test-" + std::to_string(random()));
    engine::AppSettings settings;
    settings.facts.persistent_data_path = (folder / "persistent").string();
    settings.attach_renderer = true;
    settings.attach_input = true;
    auto created = engine::App::create(std::move(settings));
    ASSERT_TRUE(created) << created.error();
    app = std::move(created).value();
    engine::Screen::set_size(400, 300);
    engine::Input::reset();
    canvas = world().create_object("Canvas").add_component<engine::Canvas>();
    events = world().create_object("EventSystem").add_component<engine::EventSystem>();
  }
  void TearDown() override {
    engine::Input::reset();
    app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  engine::World& world() { return app->world(); }

  // An object under `parent` (the canvas by default) placed in bottom-left pixels of the screen.
  engine::SceneObject& widget(const std::string& name, engine::Rect rect, engine::Transform* parent = nullptr) {
    engine::SceneObject& object = world().create_object(name, parent != nullptr ? parent : &canvas->transform());
    auto* r = object.add_component<engine::RectTransform>();
    r->set_layout({0, 0}, {0, 0}, {0, 0}, {rect.x, rect.y}, {rect.width, rect.height});
    return object;
  }
  engine::Image* image(const std::string& name, engine::Rect rect, engine::Transform* parent = nullptr) {
    return widget(name, rect, parent).add_component<engine::Image>();
  }

  void frame(double dt = kFrame) { world().step(dt); }
  void frames(int count, double dt = kFrame) {
    for (int i = 0; i < count; ++i) frame(dt);
  }
  void move(float x, float y) {
    engine::Input::move_mouse({x, y});
    frame();
  }
  void press() {
    engine::Input::press_mouse_button(0);
    frame();
  }
  void release() {
    engine::Input::release_mouse_button(0);
    frame();
  }

  std::filesystem::path folder;
  std::unique_ptr<engine::App> app;
  engine::Canvas* canvas = nullptr;
  engine::EventSystem* events = nullptr;
  std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink log_scope{log};
};

}  // namespace shell_test
