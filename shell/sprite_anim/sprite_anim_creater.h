#pragma once
// An authoring component that bakes a video into a numbered series of JPEG frames.
//
//   SpriteAnimCreater   plays "<streaming assets>/medias/<video>.mp4" through the video player
//                       on its object or children, previews it on a raw image once prepared,
//                       and saves every frame after the first as <working dir>/<video>/NNN.jpg
//                       for as long as frames arrive (a looping video overwrites them)
//
// A frame that cannot be saved is an error line; the next frame is tried again.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/media/video_player.h"
#include "engine/ui/image.h"

namespace Coldfix {

class SpriteAnimCreater : public engine::Component {
 public:
  std::string video;                                // the clip's name, without folder and extension
  int32_t quality = 75;                             // JPEG quality, 1 to 100
  engine::Handle<engine::VideoPlayer> videoPlayer;  // found when created
  engine::Handle<engine::RawImage> rawImage;        // found when created; the preview
  int32_t status = -1;                              // 1 once the video player is prepared

 protected:
  void on_create() override;
  void on_frame() override;

 private:
  void OnPrepareCompleted();
  void OnFrameReady(engine::VideoPlayer& source, int64_t frame);
};

}  // namespace Coldfix
