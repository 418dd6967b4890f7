// Bodies of the host API's asset members: the app's persistent folder and the asset bundles
// a module loads. A loaded bundle crosses as a host value whose tag names it in the app's
// table of open bundles, so each app starts with none and a stale tag finds nothing.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/platform_state.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/prefab.h"
#include "shell/hotfix_host/binding_table.h"

namespace Coldfix {
namespace {

using K = HostMemberKind;
constexpr std::string_view kBundle = "Engine.AssetBundle";

struct ModuleBundles {
  std::map<std::uint64_t, std::unique_ptr<engine::AssetBundle>> open;  // by tag
  std::uint64_t next_tag = 1;
};

ModuleBundles& module_bundles() {
  static ModuleBundles process_own;
  return engine::platform_state(process_own, [](const ModuleBundles&) { return std::make_unique<ModuleBundles>(); });
}

engine::AssetBundle* bundle(HostCall& call) {
  ModuleBundles& bundles = module_bundles();
  const auto found = bundles.open.find(call.host_tag(0));
  if (found != bundles.open.end()) return found->second.get();
  call.raise("System.NullReferenceException", "the asset bundle is not loaded");
  return nullptr;
}

// The running app; module code that runs while the app is torn down gets an error instead.
engine::App* running_app(HostCall& call) {
  if (engine::App::has_current()) return &engine::App::current();
  call.raise("System.InvalidOperationException", "the app is not running");
  return nullptr;
}

void application_persistent_path(HostCall& call) {
  if (engine::App* app = running_app(call)) call.return_text(app->facts().persistent_data_path);
}

void bundle_load_from_file(HostCall& call) {
  const std::string path = call.text(0);
  auto loaded = engine::AssetBundle::load_from_file(path);
  if (!loaded) {
    engine::log_error("AssetBundle.LoadFromFile(\"" + path + "\"): " + loaded.error().message);
    call.return_object(nullptr);
    return;
  }
  ModuleBundles& bundles = module_bundles();
  const std::uint64_t tag = bundles.next_tag++;
  bundles.open.emplace(tag, std::move(loaded).value());
  call.return_host_value(kBundle, tag);
}

void bundle_instantiate_prefab(HostCall& call) {
  engine::AssetBundle* source = bundle(call);
  engine::App* app = source != nullptr ? running_app(call) : nullptr;
  if (app == nullptr) return;
  const std::string name = call.text(1);
  auto prefab = source->load<engine::PrefabAsset>(name);
  auto copy = prefab ? engine::instantiate(*prefab.value(), app->world())
                     : engine::LoadResult<engine::SceneObject*>(prefab.error());
  if (!copy) {
    engine::log_error("AssetBundle.InstantiatePrefab(\"" + name + "\"): " + copy.error().message);
    call.return_object(nullptr);
    return;
  }
  call.return_object(copy.value());
}

void bundle_unload(HostCall& call) {
  if (bundle(call) != nullptr) module_bundles().open.erase(call.host_tag(0));
}

const std::array kBundleMembers{
    HostMemberBinding{"Engine.Application", "get_persistentDataPath", "", "System.String", K::static_method,
                      application_persistent_path},
    HostMemberBinding{kBundle, "LoadFromFile", "System.String", kBundle, K::static_method, bundle_load_from_file},
    HostMemberBinding{kBundle, "InstantiatePrefab", "System.String", "Engine.SceneObject", K::instance_method,
                      bundle_instantiate_prefab},
    HostMemberBinding{kBundle, "Unload", "", "System.Void", K::instance_method, bundle_unload},
};

}  // namespace

std::span<const HostMemberBinding> bundle_members() { return kBundleMembers; }

}  // namespace Coldfix
