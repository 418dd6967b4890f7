/*
 * An app version that is not an integer counts as 0, so a missing stored version then forces no
 * copy.
 */
#include "shell/boot/package_copy.h"

#include "engine/app/app.h"
#include "shell/boot/number_text.h"

namespace Coldfix {

int32_t AppVersionNumber(engine::App& app) { return ParseInt32(app.facts().app_version).value_or(0); }

bool IsPackageCopyForced(engine::App& app) {
  return app.preferences().get_int(PrefVersionKey, 0) < AppVersionNumber(app);
}

}  // namespace Coldfix
