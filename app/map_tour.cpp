#include "app/map_tour.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/device/rewarded_video_ads.h"
#include "engine/ui/input.h"

namespace app {
namespace {

// The script, in frames since the map was first seen clear.
constexpr int kFirstShot = 20;   // the clouds and vehicles under way
constexpr int kPress = 21;       // right button down at the drag's start
constexpr int kDragFrames = 10;  // then 10 pixels to the right each frame
constexpr int kRelease = kPress + kDragFrames + 1;
constexpr int kPannedShot = kRelease + 8;
constexpr int kZoomFrames = 8;  // one wheel step each, from the frame after the picture
constexpr int kZoomedShot = kPannedShot + kZoomFrames + 6;
constexpr float kDragY = 520;
constexpr float kDragStartX = 160;
constexpr float kDragStep = 10;

std::string camera_text(engine::World& world) {
  engine::SceneObject* camera = world.find("DemoMap/MapCamera");
  if (camera == nullptr) return "gone";
  const engine::Vector3 p = camera->transform().position();
  char text[96];
  std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", p.x, p.y, p.z);
  return text;
}

}  // namespace

void MapTour::after_frame(engine::World& world) {
  if (done_) return;
  if (frame_ < 0) {
    if (world.find("DemoMap") == nullptr || engine::rewarded_video_ads().playing()) return;
    engine::log_info("map tour: the map is on screen; camera at " + camera_text(world));
    engine::Input::move_mouse({kDragStartX, kDragY});
  }
  ++frame_;
  if (frame_ == kFirstShot) shot_("map");
  if (frame_ == kPress) engine::Input::press_mouse_button(1);
  if (frame_ > kPress && frame_ <= kPress + kDragFrames)
    engine::Input::move_mouse({kDragStartX + kDragStep * static_cast<float>(frame_ - kPress), kDragY});
  if (frame_ == kRelease) engine::Input::release_mouse_button(1);
  if (frame_ == kPannedShot) {
    shot_("map-panned");
    engine::log_info("map tour: panned by a right-button drag; camera at " + camera_text(world));
  }
  if (frame_ >= kPannedShot && frame_ < kPannedShot + kZoomFrames) engine::Input::scroll(1);
  if (frame_ == kZoomedShot) {
    shot_("map-zoomed");
    engine::log_info("map tour: zoomed by wheel steps; camera at " + camera_text(world));
    done_ = true;
  }
}

}  // namespace app
