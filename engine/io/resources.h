// resources.h — built-in resources: assets loaded by resource name from a folder.
//
//   Resources            one resources folder (a settable root) and its cache
//   load_asset / load<T> "cfg" → cfg.asset, "configs/xyz" → configs/xyz.txt, ...
//   is_valid_resource_name  the names that may be looked up
//   shared_resources     the folder that the app sets at start-up: the running app's
//                        (platform_state.h), else the process's
//
// A resource name is a relative path without extension, parts separated by "/".
// The extension is found by trying each registered kind's extensions in table
// order (see asset_loaders.h); the first existing file wins. Names are checked
// before they touch the file system: no absolute paths, no "." or ".." parts, no
// backslashes, so a name from a game module can never leave the folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/io/asset_loaders.h"

namespace engine {

bool is_valid_resource_name(std::string_view name);

class Resources final : public AssetSource {
 public:
  explicit Resources(std::filesystem::path root = {}, const AssetLoaders& loaders = shared_asset_loaders(),
                     const TypeRegistry& types = shared_type_registry());

  // ---- Folder ---------------------------------------------------------------

  // Changing the root empties the cache.
  void set_root(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  // ---- Loading --------------------------------------------------------------

  // The same name loads the same object until clear_cache(). An empty kind tries
  // every kind's extensions.
  LoadResult<std::shared_ptr<Asset>> load_asset(std::string_view name, std::string_view kind = {}) override;

  void clear_cache() { cache_.clear(); }
  // Drops the cached assets of one name, so the next load reads its file again (after the
  // file was rewritten, say).
  void forget(std::string_view name);

 private:
  std::filesystem::path file_for(std::string_view name, std::string_view extension) const;

  std::filesystem::path root_;
  const AssetLoaders& loaders_;
  const TypeRegistry& types_;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache_;  // by file path
  std::set<std::string, std::less<>> decoding_;                       // paths being decoded, to stop cycles
};

Resources& shared_resources();

}  // namespace engine
