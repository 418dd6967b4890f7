// libFuzzer entry for JSON prefabs and data assets, with every type the launcher's real
// files use registered: what parses as a prefab is also instantiated into a world.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/world.h"
#include "engine/io/asset.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/data_asset.h"
#include "engine/io/prefab.h"
#include "engine/io/type_registry.h"
#include "engine/ui/ui_types.h"
#include "shell/boot/boot_types.h"
#include "shell/hotfix_host/enterpoint_selecter.h"
#include "shell/updater/version_updater.h"

namespace {

// Any referenced asset is a short text, so documents with references parse as far as they can.
class TextSource final : public engine::AssetSource {
 public:
  engine::LoadResult<std::shared_ptr<engine::Asset>> load_asset(std::string_view name, std::string_view) override {
    return std::shared_ptr<engine::Asset>(std::make_shared<engine::TextAsset>(name));
  }
};

const engine::TypeRegistry& registry() {
  static const engine::TypeRegistry types = [] {
    engine::TypeRegistry made;
    engine::register_ui_types(made);
    Coldfix::RegisterBootTypes(made);
    Coldfix::RegisterHotfixHostTypes(made);
    Coldfix::RegisterUpdaterTypes(made);
    return made;
  }();
  return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TextSource assets;
  // Only prefabs have a "root"; each input goes to one reader, which halves the cost.
  if (text.find("\"root\"") == std::string_view::npos) {
    (void)engine::parse_data_asset(text, registry(), &assets);
    return 0;
  }
  auto prefab = engine::parse_prefab(text, registry(), &assets);
  if (prefab) {
    engine::World world;
    (void)engine::instantiate(*prefab.value(), world);
  }
  return 0;
}
