// The window back end on the window system's display-less driver: events into the engine's
// input and quit request, resizes into the screen size, frames shown.
#include "engine/window/display_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/world.h"
#include "engine/render/render_target.h"
#include "engine/ui/input.h"
#include "engine/ui/pointer_events.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

class DisplayWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Input::reset();
    Input::attach(world);
    // Small enough for the driver's desktop, so one window pixel is one screen pixel.
    auto opened = DisplayWindow::open({"test", {300, 500}, 1, true});
    ASSERT_TRUE(opened) << opened.error().message;
    window = std::move(opened.value());
  }
  void TearDown() override { Input::reset(); }

  void push_button(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = window->window_id();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }
  // One frame as the frame loop runs it: the window's events first.
  void frame() {
    window->pump(world);
    world.step(1.0 / 60);
  }

  World world;
  std::unique_ptr<DisplayWindow> window;
};

// A click whose press and release arrive between two frames still shows the button down in
// one frame and up in the next, at the screen pixel under the pointer.
TEST_F(DisplayWindowTest, ClickWithinOneFrameIsSeenDownThenUp) {
  push_button(SDL_MOUSEBUTTONDOWN, 100, 450);
  push_button(SDL_MOUSEBUTTONUP, 100, 450);
  frame();
  EXPECT_TRUE(Input::get_mouse_button_down(0));
  EXPECT_FALSE(Input::get_mouse_button_up(0));
  EXPECT_FLOAT_EQ(Input::mouse_position().x, 100.5f);
  EXPECT_FLOAT_EQ(Input::mouse_position().y, 49.5f);
  frame();
  EXPECT_TRUE(Input::get_mouse_button_up(0));
  EXPECT_FALSE(Input::get_mouse_button(0));
}

TEST_F(DisplayWindowTest, KeysBackKeyAndWheel) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_AC_BACK;
  SDL_PushEvent(&key);
  key.key.keysym.sym = SDLK_LEFT;
  SDL_PushEvent(&key);
  key.key.repeat = 1;  // held keys repeat without new presses
  key.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&key);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 2.5f;
  SDL_PushEvent(&wheel);
  frame();
  EXPECT_TRUE(Input::get_key_down(KeyCode::escape));
  EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), -1);
  EXPECT_FALSE(Input::get_key(KeyCode::a));
  EXPECT_FLOAT_EQ(Input::get_axis("Mouse ScrollWheel"), 2.5f);
}

TEST_F(DisplayWindowTest, ResizeSetsTheScreenAndCloseAsksToQuit) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = window->window_id();
  event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  event.window.data1 = 600;
  event.window.data2 = 800;
  SDL_PushEvent(&event);
  frame();
  EXPECT_EQ(Screen::width(), 600);
  EXPECT_EQ(Screen::height(), 800);
  EXPECT_FALSE(world.quit_requested());
  window->present(Screen::frame());  // at the new size

  event.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&event);
  frame();
  EXPECT_TRUE(world.quit_requested());
}

class PressCounter : public Component, public PointerDownHandler {
 public:
  int presses = 0;
  void on_pointer_down(PointerEventData&) override { ++presses; }
};

class WindowOverInterface : public testing::UiWorld {
 protected:
  void SetUp() override {
    UiWorld::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto opened = DisplayWindow::open({"test", {400, 300}, 1, true});
    ASSERT_TRUE(opened) << opened.error().message;
    window = std::move(opened.value());
  }
  std::unique_ptr<DisplayWindow> window;
};

// A press that arrives while the loop waits for the next frame reaches the widget's handler
// in that very frame: no frame of delay between the window and the interface.
TEST_F(WindowOverInterface, PressReachesThePointerHandlerInTheNextFrame) {
  auto* counter = image("Target", Rect(100, 100, 50, 50), Color::white())->object().add_component<PressCounter>();
  frame();
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.windowID = window->window_id();
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = 120;
  event.button.y = 300 - 120;  // window rows count down from the top
  SDL_PushEvent(&event);
  window->pump(world);
  frame();
  EXPECT_EQ(counter->presses, 1);
}

}  // namespace
}  // namespace engine
