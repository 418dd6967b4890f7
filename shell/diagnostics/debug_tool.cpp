/*
 * Drives an on-screen text showing the frame rate above a block of build and quality settings. The
 * first frame finds the text widget and publishes this object as the shared instance; later frames
 * measure the rate and write both parts. The settings block is cached and changes only when
 * BuildSetting runs, which other code can request through the static UpdateSetting. OnClickChange
 * steps the quality values and is also registered by name.
 */
#include "shell/diagnostics/debug_tool.h"

#include <cstdio>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/quality_settings.h"
#include "shell/boot/app_config.h"
#include "shell/updater/update_statics.h"

namespace Coldfix {
namespace {

std::string TextureQualityName(int limit) {
  static const char* const kNames[] = {"FullRes", "HalfRes", "QuarterRes", "EighthRes"};
  // A limit outside the four names is shown as its number.
  if (limit >= 0 && limit < 4) return kNames[limit];
  return std::to_string(limit);
}

// One digit after the point, as the overlay has always shown the rate.
std::string OneDecimal(float value) {
  // Room enough for the largest float, which has 39 digits before the point.
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

}  // namespace

void DebugTool::on_first_frame() {
  engine::Transform* child = transform().find("FPS");
  engine::Text* widget = child != nullptr ? child->object().get_component<engine::Text>() : nullptr;
  if (widget == nullptr) {
    engine::log_error("DebugTool: \"" + name() + "\" has no child \"FPS\" with a text widget; the overlay stays off");
    // Leaving here keeps main and text unset, so on_frame returns at once and inst is not pointed
    // at this object.
    return;
  }
  main = &child->object();
  text = widget;
  // Only the child is hidden, and on_frame checks its state again on each call.
  main->set_active(engine::App::of(*this).preferences().get_int(PrefOpenGM, 0) == 1);
  if (AppConfig::inst) BuildSetting();
  inst = this;
}

void DebugTool::on_frame() {
  engine::SceneObject* shown = main.get();
  // Hidden frames add neither count nor time, so they do not distort the next rate.
  if (shown == nullptr || !shown->active_self()) return;
  frame += 1;
  time += world().time().delta_time();
  // Averages over at least a second: 61 frames in 1.02 seconds show as 59.8. Until then the
  // previous figure stays.
  if (time >= 1.0f) {
    FPS = "FPS：" + OneDecimal(static_cast<float>(frame) / time);
    frame = 0;
    time = 0;
  }
  if (engine::Text* widget = text.get()) widget->set_text(FPS + "\n" + qualitySetting);
}

void DebugTool::UpdateSetting() {
  // Does nothing while no overlay is registered.
  if (DebugTool* overlay = inst.get()) overlay->BuildSetting();
}

void DebugTool::BuildSetting() {
  using engine::QualitySettings;
  const std::string branch = engine::App::of(*this).preferences().get_string(VersionUpdaterStatics::PrefBranch,
                                                                             VersionUpdaterStatics::defBranch);
  // The configuration may be absent, which leaves this line of the block empty.
  const std::string sdk = AppConfig::inst ? AppConfig::inst->target_SDK_Name() : "";
  qualitySetting = branch + "\n" + sdk + "\n" + VersionUpdaterStatics::serverVersion + "\nQualityLevel：" +
                   QualitySettings::current_level_name() + "\nPixelLightCount：" +
                   std::to_string(QualitySettings::pixel_light_count()) + "\nAntiAliasing：x" +
                   std::to_string(QualitySettings::anti_aliasing()) + "\nTextureQuality：" +
                   TextureQualityName(QualitySettings::master_texture_limit());
}

// Each tag moves one setting a step and wraps at its end; unknown tags are ignored. BuildSetting
// is not called from here.
void DebugTool::OnClickChange(int32_t tag) {
  using engine::QualitySettings;
  switch (tag) {
    case 0: {
      const int next = QualitySettings::quality_level() + 1;
      QualitySettings::set_quality_level(next >= static_cast<int>(QualitySettings::names().size()) ? 0 : next);
      break;
    }
    case 1: {
      const int next = QualitySettings::pixel_light_count() + 1;
      // Cycles 1, 2, 3, 4 and back to 1, so 0 is never set.
      QualitySettings::set_pixel_light_count(next >= 5 ? 1 : next);
      break;
    }
    case 2: {
      const int samples = QualitySettings::anti_aliasing();
      // Doubling cannot leave 0, hence the jump to 2: 0, 2, 4, 8, then 0 again.
      const int next = samples == 0 ? 2 : samples * 2;
      QualitySettings::set_anti_aliasing(next > 8 ? 0 : next);
      break;
    }
    case 3: {
      const int next = QualitySettings::master_texture_limit() + 1;
      // Stays within 0 to 3, the limits TextureQualityName has names for.
      QualitySettings::set_master_texture_limit(next >= 4 ? 0 : next);
      break;
    }
    default:
      break;
  }
}

const engine::MethodTable* DebugTool::method_table() const {
  // Built once and shared by all instances. The string is the lookup name and does not follow a
  // rename of the method.
  static const engine::MethodTable table = engine::MethodTable{}.add("OnClickChange", &DebugTool::OnClickChange);
  return &table;
}

}  // namespace Coldfix
