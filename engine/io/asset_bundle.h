// asset_bundle.h — a loaded asset bundle: assets by name from a container file.
//
//   AssetBundle::load_from_file    container read from a file starting at a byte offset
//   AssetBundle::load_from_memory  container held in memory starting at a byte offset
//   load_asset / load<T>           decode one asset by name (cached: one object per name)
//   unload                         drop the container; loaded assets and instances stay
//
// An asset's references (the sprites and text assets of a prefab, another prefab)
// are looked up in the same bundle while it is loaded. A loaded prefab holds what
// it refers to, so it still instantiates completely after unload().
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/asset_loaders.h"
#include "engine/io/bundle_format.h"

namespace engine {

class AssetBundle final : public AssetSource {
 public:
  // ---- Loading --------------------------------------------------------------

  // Bytes before `offset` are ignored; the container must start there.
  static LoadResult<std::unique_ptr<AssetBundle>> load_from_file(const std::filesystem::path& path,
                                                                 std::uint64_t offset = 0,
                                                                 const AssetLoaders& loaders = shared_asset_loaders(),
                                                                 const TypeRegistry& types = shared_type_registry());

  static LoadResult<std::unique_ptr<AssetBundle>> load_from_memory(std::vector<std::uint8_t> bytes,
                                                                   std::uint64_t offset = 0,
                                                                   const AssetLoaders& loaders = shared_asset_loaders(),
                                                                   const TypeRegistry& types = shared_type_registry());

  // ---- Assets ---------------------------------------------------------------

  // Names in container order; empty after unload().
  std::vector<std::string> asset_names() const;
  bool contains(std::string_view name) const;

  // An empty kind accepts the stored kind; another kind must match it.
  LoadResult<std::shared_ptr<Asset>> load_asset(std::string_view name, std::string_view kind = {}) override;

  // ---- Unloading ------------------------------------------------------------

  // Frees the container and the bundle's cache. Assets already loaded live on
  // with whoever holds them, and instances made from them are untouched.
  void unload();
  bool is_loaded() const { return loaded_; }

 private:
  AssetBundle(std::vector<std::uint8_t> bytes, std::uint64_t offset, BundleIndex index, const AssetLoaders& loaders,
              const TypeRegistry& types);

  std::vector<std::uint8_t> bytes_;  // bytes holding the container, empty once unloaded
  std::uint64_t offset_;             // where the container starts in bytes_
  BundleIndex index_;                // parsed table of contents
  const AssetLoaders& loaders_;
  const TypeRegistry& types_;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache_;  // decoded assets by name
  std::set<std::string, std::less<>> decoding_;                       // names being decoded, to stop cycles
  bool loaded_ = true;
};

}  // namespace engine
