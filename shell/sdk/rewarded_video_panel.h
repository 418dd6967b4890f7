#pragma once
// What a shown rewarded video looks like on this platform: a full-screen panel over every
// canvas, drawn by the interface renderer while the ad SDK plays, with the seconds left until
// the reward. The ad SDK closes the video itself; the panel only follows it.
//
//   RewardedVideoPanel   builds its canvas when created (hidden); shows it while a video plays

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace Coldfix {

class RewardedVideoPanel : public engine::Component {
 public:
  static constexpr int kSortingOrder = 30000;  // above the launcher and the module's canvases

  bool showing() const;

 protected:
  void on_create() override;
  void on_frame() override;

 private:
  engine::Handle<engine::Canvas> canvas_;
  engine::Handle<engine::Text> countdown_;
};

}  // namespace Coldfix
