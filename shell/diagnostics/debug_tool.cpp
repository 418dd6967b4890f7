#include "shell/diagnostics/debug_tool.h"

#include "engine/app/app.h"
#include "engine/render/quality_settings.h"
#include "shell/boot/app_config.h"
#include "shell/updater/update_statics.h"

namespace Coldfix {
namespace {

std::string TextureQualityName(int limit) {
    static const char* const kNames[] = {"FullRes", "HalfRes", "QuarterRes", "EighthRes"};
    if (limit >= 0 && limit < 4) return kNames[limit];
    return std::to_string(limit);
}

}  // namespace

void DebugTool::UpdateSetting() {
    DebugTool* overlay = inst.get();
    if (overlay == nullptr) return;
    using engine::QualitySettings;
    const std::string branch = engine::App::of(*overlay).preferences().get_string(VersionUpdaterStatics::PrefBranch,
                                                                                    VersionUpdaterStatics::defBranch);
    const std::string sdk = AppConfig::inst ? AppConfig::inst->target_SDK_Name() : "";
    overlay->qualitySetting = branch + "\n" + sdk + "\n" + VersionUpdaterStatics::serverVersion + "\nQualityLevel：" +
                              QualitySettings::current_level_name() + "\nPixelLightCount：" +
                              std::to_string(QualitySettings::pixel_light_count()) + "\nAntiAliasing：x" +
                              std::to_string(QualitySettings::anti_aliasing()) + "\nTextureQuality：" +
                              TextureQualityName(QualitySettings::master_texture_limit());
}

}  // namespace Coldfix
