#pragma once
// Scrolls its material's texture in short bursts separated by pauses: the shader scrolls at
// "_ScrollX" / "_ScrollY", which are the speeds during a burst and 0 during a pause.
//
//   UnlitTextureScrollXY  before its first frame: "ScrollSpeedX" and "ScrollSpeedY" = 0 and
//                         a pause of interval; then move seconds of scrolling every
//                         interval + move seconds (an axis whose speed is not above 0 is
//                         never written)
//
// Without a mesh renderer on its object it does nothing (one error line).

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/scene/material.h"

namespace Coldfix {

class UnlitTextureScrollXY : public engine::Component {
 public:
  float speedX = 0;
  float speedY = 0;
  float interval = 2;  // the pause, seconds; editor range 1 to 10
  float move = 0.1f;   // the burst, seconds; editor range 0 to 1

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  std::shared_ptr<engine::Material> mat;
  float next = 0;           // game time of the next switch
  std::int32_t status = 0;  // 0 paused, 1 scrolling
};

}  // namespace Coldfix
