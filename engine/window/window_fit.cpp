/*
 * Sizes a desktop window for a screen of fixed resolution and maps pointer positions back into
 * that screen. The first fit comes from the device and desktop sizes; a later window size goes
 * through resized, which keeps the scale and recomputes the screen from it. Sizes are clamped to
 * at least 1, so the divisions stay defined.
 */
#include "engine/window/window_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Screens of less than a pixel a side would leave nothing to draw or hit.
int screen_pixels(int window_pixels, float scale) {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(window_pixels) / scale)));
}

}  // namespace

Vector2 WindowFit::to_screen(float x, float y) const {
  const float sx = static_cast<float>(screen.width) / static_cast<float>(std::max(1, window.width));
  const float sy = static_cast<float>(screen.height) / static_cast<float>(std::max(1, window.height));
  // Adding half a pixel picks the centre: for a 100-high window and a 200-high screen, y = 0 gives
  // 200 - 0.5 * 2 = 199.
  return {(x + 0.5f) * sx, static_cast<float>(screen.height) - (y + 0.5f) * sy};
}

WindowFit initial_window_fit(PixelSize device_screen, PixelSize desktop, float max_scale) {
  const PixelSize screen{std::max(1, device_screen.width), std::max(1, device_screen.height)};
  float scale = std::isfinite(max_scale) && max_scale > 0 ? max_scale : 1.0f;
  if (desktop.width > 0 && desktop.height > 0) {
    scale = std::min({scale, static_cast<float>(desktop.width) / static_cast<float>(screen.width),
                      static_cast<float>(desktop.height) / static_cast<float>(screen.height)});
  }
  const PixelSize window{std::max(1, static_cast<int>(std::floor(static_cast<float>(screen.width) * scale))),
                         std::max(1, static_cast<int>(std::floor(static_cast<float>(screen.height) * scale)))};
  return {window, screen, scale};
}

WindowFit resized(const WindowFit& fit, PixelSize window) {
  const PixelSize area{std::max(1, window.width), std::max(1, window.height)};
  return {area, {screen_pixels(area.width, fit.scale), screen_pixels(area.height, fit.scale)}, fit.scale};
}

}  // namespace engine
