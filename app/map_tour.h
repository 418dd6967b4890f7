// map_tour.h — a scripted pass over the demo map once the game module has opened it.
//
//   MapTour   waits until the map ("DemoMap") is on screen and no rewarded video covers it,
//             then, fed through the real input one frame at a time: a picture, a drag with
//             the right button that pans the camera, a picture, wheel steps that zoom it,
//             a last picture; done() after that
#pragma once

#include <functional>
#include <string>

#include "engine/core/world.h"

namespace app {

class MapTour {
 public:
  using Shot = std::function<void(const char* label)>;  // saves the drawn frame under a label

  explicit MapTour(Shot shot) : shot_(std::move(shot)) {}

  // Runs after each frame is drawn; what it feeds applies from the next frame on.
  void after_frame(engine::World& world);
  bool done() const { return done_; }

 private:
  Shot shot_;
  int frame_ = -1;  // frames since the map was first seen clear; -1 before
  bool done_ = false;
};

}  // namespace app
