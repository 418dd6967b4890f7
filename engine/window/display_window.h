// display_window.h — the app in a desktop window: the screen's frames shown, the pointer
// and keys fed to the engine's input, and the window's close as the app's quit.
//
//   WindowSettings   title, the device's screen size, an upper bound on the scale
//   DisplayWindow    open (fails with a message where no display can be reached), pump
//                    (window events into Input, a close into the world's quit request, a
//                    resize into a new screen size), present (a frame into the window)
//
// Runs on the frame loop's thread: pump before each frame, present after it, so a pointer
// event reaches the event system in the very next frame. Touch arrives through the window
// system's pointer events. The back key counts as the escape key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/io/load_result.h"
#include "engine/render/pixel_image.h"
#include "engine/ui/input.h"
#include "engine/window/window_fit.h"

namespace engine {

class World;

struct WindowSettings {
  std::string title = "shell";
  PixelSize device_screen{540, 960};  // the screen the app draws, portrait as on the device
  float max_scale = 1;                // never show the screen larger than this
  bool hidden = false;                // open without showing (tests)
};

class DisplayWindow {
 public:
  static LoadResult<std::unique_ptr<DisplayWindow>> open(const WindowSettings& settings);
  ~DisplayWindow();
  DisplayWindow(const DisplayWindow&) = delete;
  DisplayWindow& operator=(const DisplayWindow&) = delete;

  // Handles every waiting window event; sets the screen size after a resize.
  void pump(World& world);
  // Shows `frame` over the whole window, scaled by the fit.
  void present(const PixelImage& frame);

  const WindowFit& fit() const { return fit_; }
  unsigned window_id() const;  // the window system's id of the window (events carry it)

 private:
  struct Native;
  struct Change {
    KeyCode key;
    bool pressed;
  };
  DisplayWindow(std::unique_ptr<Native> native, WindowFit fit);
  void feed(KeyCode key, bool pressed);

  std::unique_ptr<Native> native_;
  WindowFit fit_;
  std::vector<Change> pending_;   // releases held back one frame after their press
  std::vector<KeyCode> pressed_;  // keys pressed during the current pump
};

}  // namespace engine
