#pragma once
// The testers' debug overlay: a frame-rate line over a block naming the update branch, the
// build's SDK, the server version and the graphics quality settings, and four buttons that
// step those settings. Shown only when the stored integer "OpenGM" is 1.
//
//   DebugTool        finds its child "FPS" (object and text widget) before the first frame;
//                    counts frames while that child is active and prints one decimal each second
//   UpdateSetting    rebuilds the block of the live overlay (the update controller calls it)
//   OnClickChange    0 quality level, 1 pixel light count, 2 anti-aliasing, 3 texture limit
//   TextureQuality   names of the master texture limits 0 to 3
//
// Without its child "FPS" (or the text widget on it) the overlay logs one error line and
// does nothing.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace Coldfix {

enum class TextureQuality : int32_t { FullRes = 0, HalfRes = 1, QuarterRes = 2, EighthRes = 3 };

class DebugTool : public engine::Component {
 public:
  static constexpr std::string_view PrefOpenGM = "OpenGM";  // 1 shows the overlay

  engine::Handle<engine::SceneObject> main;  // the child "FPS"; the overlay shows while it is active
  engine::Handle<engine::Text> text;         // the text widget on main
  int32_t frame = 0;                         // frames in the current measuring window
  float time = 0;                            // seconds in the current measuring window
  std::string FPS;                           // last frame-rate line; empty until a window closes
  std::string qualitySetting;                // the description block

  static inline engine::Handle<DebugTool> inst;  // the live overlay, set before its first frame

  // Rebuilds qualitySetting of the live overlay; nothing when none is alive.
  static void UpdateSetting();
  // Steps one quality setting (tags 0 to 3); other tags do nothing.
  void OnClickChange(int32_t tag);

  const engine::MethodTable* method_table() const override;

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  void BuildSetting();
};

}  // namespace Coldfix
