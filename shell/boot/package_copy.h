#pragma once
// When the install package's files must be copied again: the rule the boot copy of the
// launcher bundle and the updater's extraction share.
//
//   PrefVersionKey      stored app version whose package files were last extracted
//   AppVersionNumber    the installed app version as a 32-bit integer (0 when not a number)
//   IsPackageCopyForced the stored version is below the app version

#include <cstdint>
#include <string_view>

#include "engine/app/app.h"

namespace Coldfix {

inline constexpr std::string_view PrefVersionKey = "_PrefVersion_0823";

int32_t AppVersionNumber(engine::App& app);
bool IsPackageCopyForced(engine::App& app);

}  // namespace Coldfix
