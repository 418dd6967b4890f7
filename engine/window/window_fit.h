// window_fit.h — how the screen's pixels sit in a desktop window, without any window system.
//
//   WindowFit            the screen size drawn into a window of a given size at a scale
//   initial_window_fit   the device's resolution scaled down to fit a desktop area
//   resized              the same scale in a window of a new size: the screen grows or
//                        shrinks with it, and the canvas scaler lays the interface out anew
//   to_screen            a window point (y down) to a screen pixel (y up from the bottom)
//
// The window shows the whole screen stretched over its area, so screen pixels per window
// pixel are 1/scale in both directions (up to the rounding of sizes to whole pixels).
#pragma once

#include "engine/core/vector.h"

namespace engine {

struct PixelSize {
  int width = 0;
  int height = 0;

  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct WindowFit {
  PixelSize window;  // the window's area in window coordinates
  PixelSize screen;  // the screen the engine draws, in pixels
  float scale = 1;   // window pixels per screen pixel

  // Where a pointer at window pixel (x, y), counted from the top-left, lands on the screen:
  // the centre of that window pixel, in screen pixels with y up from the bottom-left.
  Vector2 to_screen(float x, float y) const;
};

// The device's screen in a window no larger than `desktop` (the usable desktop area; an
// empty area leaves the scale at 1). Scales only down, never up; a scale below 1 also sets
// the window to the scaled size.
WindowFit initial_window_fit(PixelSize device_screen, PixelSize desktop, float max_scale = 1);

// The fit after the window took a new size: same scale, the screen follows the window.
WindowFit resized(const WindowFit& fit, PixelSize window);

}  // namespace engine
