#include "shell/boot/package_copy.h"

#include "engine/app/app.h"
#include "shell/boot/number_text.h"

namespace Coldfix {

int32_t AppVersionNumber() { return ParseInt32(engine::App::current().facts().app_version).value_or(0); }

bool IsPackageCopyForced() {
    return engine::App::current().preferences().get_int(PrefVersionKey, 0) < AppVersionNumber();
}

}  // namespace Coldfix
