// Window sizes and scales against the screen the engine draws, and where a pointer lands.
#include "engine/window/window_fit.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(WindowFit, DeviceScreenIsScaledDownToTheDesktopOnly) {
  struct Case {
    PixelSize device, desktop;
    float max_scale;
    PixelSize window;
    float scale;
  };
  const Case cases[] = {
      {{540, 960}, {1920, 1080}, 1, {540, 960}, 1},           // fits as it is
      {{1080, 1920}, {1920, 1080}, 1, {607, 1080}, 0.5625f},  // taller than the desktop
      {{1080, 1920}, {3840, 2160}, 1, {1080, 1920}, 1},       // never scaled up unasked
      {{540, 960}, {1920, 1080}, 2, {607, 1080}, 1.125f},     // a larger scale asked for, held by the desktop
      {{540, 960}, {}, 2, {1080, 1920}, 2},                   // desktop unknown
      {{0, -5}, {800, 600}, 1, {1, 1}, 1},                    // nonsense sizes become one pixel
  };
  for (const Case& c : cases) {
    const WindowFit fit = initial_window_fit(c.device, c.desktop, c.max_scale);
    EXPECT_EQ(fit.window, c.window) << c.device.width << "x" << c.device.height;
    EXPECT_FLOAT_EQ(fit.scale, c.scale);
    EXPECT_EQ(fit.screen.width, std::max(1, c.device.width));
  }
}

// Three window sizes at two scales: the screen follows the window, the pointer lands on the
// screen pixel under it, counted from the bottom-left.
TEST(WindowFit, PointerLandsOnTheScreenPixelUnderItAfterResizes) {
  struct Case {
    float scale;
    PixelSize window;
    PixelSize screen;
    float x, y;
    Vector2 expected;
  };
  const Case cases[] = {
      {1, {540, 960}, {540, 960}, 0, 0, {0.5f, 959.5f}},       {1, {540, 960}, {540, 960}, 539, 959, {539.5f, 0.5f}},
      {1, {800, 600}, {800, 600}, 100, 100, {100.5f, 499.5f}}, {1, {300, 1200}, {300, 1200}, 299, 0, {299.5f, 1199.5f}},
      {0.5f, {540, 960}, {1080, 1920}, 0, 0, {1, 1919}},       {0.5f, {540, 960}, {1080, 1920}, 270, 480, {541, 959}},
      {0.5f, {800, 600}, {1600, 1200}, 799, 599, {1599, 1}},   {0.5f, {301, 1201}, {602, 2402}, 150, 600, {301, 1201}},
  };
  for (const Case& c : cases) {
    const WindowFit fit = resized(WindowFit{{1, 1}, {1, 1}, c.scale}, c.window);
    EXPECT_EQ(fit.screen, c.screen) << c.window.width << "x" << c.window.height << " at " << c.scale;
    const Vector2 at = fit.to_screen(c.x, c.y);
    EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace engine
