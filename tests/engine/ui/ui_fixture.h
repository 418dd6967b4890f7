// A world with a screen, a root canvas, an event system, input and the renderer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/render/render_target.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_renderer.h"

namespace engine::testing {

class UiWorld : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    Screen::set_size(400, 300);
    Input::reset();
    Input::attach(world);
    attach_renderer(world, RendererSettings{Color::black()});
    canvas = world.create_object("Canvas").add_component<Canvas>();
    events = world.create_object("EventSystem").add_component<EventSystem>();
  }
  void TearDown() override { Input::reset(); }

  // An object under `parent` (the canvas by default) with a rectangle placed in
  // bottom-left pixel coordinates of the 1:1 canvas.
  SceneObject& widget(const std::string& name, Rect rect, Transform* parent = nullptr) {
    SceneObject& object = world.create_object(name, parent != nullptr ? parent : &canvas->transform());
    auto* r = object.add_component<RectTransform>();
    r->set_layout({0, 0}, {0, 0}, {0, 0}, {rect.x, rect.y}, {rect.width, rect.height});
    return object;
  }
  Image* image(const std::string& name, Rect rect, Color colour, Transform* parent = nullptr) {
    Image* picture = widget(name, rect, parent).add_component<Image>();
    picture->set_color(colour);
    return picture;
  }

  void frame() { world.step(kFrame); }
  void move(float x, float y) {
    Input::move_mouse({x, y});
    frame();
  }
  void press() {
    Input::press_mouse_button(0);
    frame();
  }
  void release() {
    Input::release_mouse_button(0);
    frame();
  }
  // Frame pixel at bottom-left coordinates (as widgets are placed).
  Rgba8 pixel(int x, int y) const { return Screen::frame().at(x, Screen::height() - 1 - y); }

  World world;
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace engine::testing
