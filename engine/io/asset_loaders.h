// asset_loaders.h — the pluggable table of asset decoders, by asset kind.
//
//   AssetSource       where an asset's own references are looked up: the bundle or
//                     resources folder it came from (both implement it)
//   AssetLoadContext  what a decoder gets besides the bytes
//   AssetDecoder      bytes → asset
//   AssetLoaders      kind → decoder, plus the file extensions of each kind for the
//                     resources folder
//   shared_asset_loaders  the table that layers register their kinds in: the running app's
//                         (platform_state.h), else the process's
//
// Built-in kinds: "text" (.txt .json .csv .xml), "bytes" (.bytes), both loading a
// TextAsset; "prefab" (.prefab) and "data" (.asset), JSON documents described in
// prefab.h and data_asset.h. Other layers add kinds such as "sprite" or "font" at
// start-up with register_kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/asset.h"
#include "engine/io/load_result.h"

namespace engine {

class TypeRegistry;
class AssetLoaders;

// ---- Sources and context ----------------------------------------------------

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // An asset by name; an empty kind accepts any kind.
  virtual LoadResult<std::shared_ptr<Asset>> load_asset(std::string_view name, std::string_view kind) = 0;

  // An asset of any kind that must be a T.
  template <class T>
  LoadResult<std::shared_ptr<T>> load(std::string_view name) {
    auto asset = load_asset(name, {});
    if (!asset) return asset.error();
    auto typed = asset_cast<T>(asset.value());
    if (!typed) {
      return load_error(LoadErrorCode::kWrongType, "asset \"" + std::string(name) + "\" is of kind \"" +
                                                       std::string(asset.value()->kind()) + "\"");
    }
    return typed;
  }
};

struct AssetLoadContext {
  std::string_view name;      // name of the asset being decoded
  std::string_view kind;      // its kind
  AssetSource& source;        // resolves the asset's references to other assets
  const TypeRegistry& types;  // component and data-asset types for prefabs and data assets
};

using AssetDecoder =
    std::function<LoadResult<std::shared_ptr<Asset>>(std::span<const std::uint8_t> bytes, const AssetLoadContext&)>;

// ---- The table --------------------------------------------------------------

class AssetLoaders {
 public:
  // A table with the built-in kinds.
  AssetLoaders();

  // Adds or replaces a kind. Extensions include the dot (".png"); a kind may have none.
  void register_kind(std::string kind, AssetDecoder decoder, std::vector<std::string> extensions = {});

  bool has_kind(std::string_view kind) const;
  // Extensions of one kind, or of every kind in registration order when kind is empty.
  std::vector<std::string> extensions(std::string_view kind) const;
  // The kind that loads files with this extension; empty when none.
  std::string kind_for_extension(std::string_view extension) const;

  // Decodes bytes of a kind and names the result after context.name.
  LoadResult<std::shared_ptr<Asset>> decode(std::span<const std::uint8_t> bytes, const AssetLoadContext& context) const;

 private:
  struct Kind {
    std::string name;
    AssetDecoder decoder;
    std::vector<std::string> extensions;
  };
  const Kind* find(std::string_view kind) const;
  std::vector<Kind> kinds_;
};

AssetLoaders& shared_asset_loaders();
// Defined in type_registry.cpp; declared here for default arguments.
TypeRegistry& shared_type_registry();

}  // namespace engine
