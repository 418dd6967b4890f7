/*
 * Maps asset kinds to decoders and file extensions, and runs the decoder that fits an asset. The
 * constructor registers the built-in kinds; `register_kind` adds more or replaces one. Lookups
 * scan `kinds_` in registration order, and `decode` adds the checks and the naming that decoders
 * needn't do themselves.
 */
#include "engine/io/asset_loaders.h"

#include "engine/core/platform_state.h"
#include "engine/io/data_asset.h"
#include "engine/io/prefab.h"

namespace engine {
namespace {

// Copies the bytes, so the asset stays valid after the bundle frees its container.
LoadResult<std::shared_ptr<Asset>> decode_text(std::span<const std::uint8_t> bytes, const AssetLoadContext&) {
  return std::shared_ptr<Asset>(std::make_shared<TextAsset>(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

}  // namespace

AssetLoaders::AssetLoaders() {
  register_kind("text", decode_text, {".txt", ".json", ".csv", ".xml"});
  // Shares the text decoder, so an asset stored as "bytes" is a `TextAsset` whose own `kind()`
  // says "text".
  register_kind("bytes", decode_text, {".bytes"});
  register_kind(std::string(PrefabAsset::kKind), decode_prefab_asset, {".prefab"});
  register_kind(std::string(DataAsset::kKind), decode_data_asset, {".asset"});
}

// Names stay unique: registering a known kind replaces its decoder and its whole extension list
// but keeps its position, which matters to `kind_for_extension`.
void AssetLoaders::register_kind(std::string kind, AssetDecoder decoder, std::vector<std::string> extensions) {
  for (Kind& existing : kinds_) {
    if (existing.name == kind) {
      existing.decoder = std::move(decoder);
      existing.extensions = std::move(extensions);
      return;
    }
  }
  kinds_.push_back(Kind{std::move(kind), std::move(decoder), std::move(extensions)});
}

// The pointer leads into `kinds_`, so it is good only until a new kind is added, which may
// reallocate the vector.
const AssetLoaders::Kind* AssetLoaders::find(std::string_view kind) const {
  for (const Kind& existing : kinds_) {
    if (existing.name == kind) return &existing;
  }
  return nullptr;
}

bool AssetLoaders::has_kind(std::string_view kind) const { return find(kind) != nullptr; }

std::vector<std::string> AssetLoaders::extensions(std::string_view kind) const {
  std::vector<std::string> out;
  for (const Kind& existing : kinds_) {
    // An empty kind collects the extensions of all kinds, in registration order and without
    // removing duplicates.
    if (kind.empty() || existing.name == kind)
      out.insert(out.end(), existing.extensions.begin(), existing.extensions.end());
  }
  return out;
}

// The match is exact, with the leading dot and case-sensitive: ".json" gives "text", while "json"
// or ".JSON" gives an empty string. If two kinds claim an extension, the one registered first
// wins.
std::string AssetLoaders::kind_for_extension(std::string_view extension) const {
  for (const Kind& existing : kinds_) {
    for (const std::string& candidate : existing.extensions) {
      if (candidate == extension) return existing.name;
    }
  }
  return {};
}

LoadResult<std::shared_ptr<Asset>> AssetLoaders::decode(std::span<const std::uint8_t> bytes,
                                                        const AssetLoadContext& context) const {
  const Kind* kind = find(context.kind);
  if (kind == nullptr) {
    return load_error(LoadErrorCode::kUnknownKind, "no loader for asset kind \"" + std::string(context.kind) +
                                                       "\" of \"" + std::string(context.name) + "\"");
  }
  auto asset = kind->decoder(bytes, context);
  if (!asset) return asset;
  // A decoder can report success yet hold a null pointer. Turning that into an error here means a
  // successful result can be dereferenced, as the naming below does.
  if (!asset.value()) {
    return load_error(LoadErrorCode::kBadFormat,
                      "loader for \"" + kind->name + "\" returned nothing for \"" + std::string(context.name) + "\"");
  }
  // Set after decoding, so the name from the context replaces one the decoder may have given.
  asset.value()->set_name(std::string(context.name));
  return asset;
}

// The registry is built on the first call, with the built-in kinds already in it.
AssetLoaders& shared_asset_loaders() {
  static AssetLoaders process_own;
  return platform_state(process_own);
}

}  // namespace engine
