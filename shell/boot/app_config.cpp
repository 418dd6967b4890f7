/*
 * Loads the configuration asset into the shared AppConfig::inst and derives addresses, names and
 * summary texts from its fields. Nothing derived is cached, so a changed index or list shows at
 * the next read.
 */
#include "shell/boot/app_config.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/io/resources.h"

namespace Coldfix {
namespace {

std::string at(const std::vector<std::string>& list, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return {};
  return list[static_cast<size_t>(index)];
}

}  // namespace

void AppConfig::Init() {
  engine::log_info("=========================加载配置=========================");
  auto loaded = engine::shared_resources().load<AppConfig>("cfg");
  if (!loaded) {
    engine::log_error("配置加载失败: " + loaded.error().message);
    // Drops a configuration from an earlier Init, so a failed reload does not leave old settings
    // in use.
    inst.reset();
    return;
  }
  inst = loaded.value();
}

std::string AppConfig::target_HTTPURL() const { return at(ips, selectedIP); }

// With selectedIP out of range the base is empty, and the result is still "/" plus the version
// folder.
std::string AppConfig::target_PHPURL() const { return target_HTTPURL() + "/" + target_SERVER_VERSION; }

std::string AppConfig::target_SDK_Name() const { return at(sdks, selectedSDK); }

std::string AppConfig::selectedLanguage() const { return at(languages, selectedLanId); }

std::string AppConfig::toString() const { return summary("】 URL:【"); }

std::string AppConfig::toStringEx() const { return summary("】 \nURL:【"); }

// before_url closes the version bracket and opens the URL one, which is where the two public forms
// differ.
std::string AppConfig::summary(std::string_view before_url) const {
  const std::string version = engine::App::has_current() ? engine::App::current().facts().app_version : "";
  return "平台:【" + target_SDK_Name() + "】 连接服务器:【" + (isNeedConnectServer ? "true" : "false") + "】 语言:【" +
         selectedLanguage() + "】 版本号:【" + version + std::string(before_url) + target_HTTPURL() + "】";
}

}  // namespace Coldfix
