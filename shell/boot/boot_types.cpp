/*
 * Makes the boot types known to the type registry, tying each registered field name to its member
 * of AppConfig.
 */
#include "shell/boot/boot_types.h"

#include "shell/boot/app_config.h"
#include "shell/boot/starter.h"

namespace Coldfix {

void RegisterBootTypes(engine::TypeRegistry& types) {
  // The strings are separate from the member names, so renaming a member leaves its registered
  // name unchanged, and a new member needs its own line here.
  types.add_data<AppConfig>("AppConfig")
      .field("ips", &AppConfig::ips)
      .field("selectedIP", &AppConfig::selectedIP)
      .field("target_SERVER_VERSION", &AppConfig::target_SERVER_VERSION)
      .field("onlyShow_VersionName", &AppConfig::onlyShow_VersionName)
      .field("isNeedConnectServer", &AppConfig::isNeedConnectServer)
      .field("sdks", &AppConfig::sdks)
      .field("selectedSDK", &AppConfig::selectedSDK)
      .field("languages", &AppConfig::languages)
      .field("selectedLanId", &AppConfig::selectedLanId)
      .field("isCheating", &AppConfig::isCheating);
  types.add_component<Starter>("Starter");
}

}  // namespace Coldfix
