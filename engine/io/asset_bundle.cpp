/*
 * Opens a bundle container and decodes its assets on demand. Loading from a file validates the
 * header, reads just the container and hands it to `load_from_memory`, which parses the index and
 * builds the object. `load_asset` then finds the index entry, returns a cached object or passes
 * the entry's slice of `bytes_` to the loaders. Decoders receive the bundle itself as their
 * source, so `load_asset` can be re-entered for references.
 */
#include "engine/io/asset_bundle.h"

#include <algorithm>

#include "engine/io/file_util.h"

namespace engine {

// The loaders and the type registry are held by reference and must outlive the bundle.
AssetBundle::AssetBundle(std::vector<std::uint8_t> bytes, std::uint64_t offset, BundleIndex index,
                         const AssetLoaders& loaders, const TypeRegistry& types)
    : bytes_(std::move(bytes)), offset_(offset), index_(std::move(index)), loaders_(loaders), types_(types) {}

LoadResult<std::unique_ptr<AssetBundle>> AssetBundle::load_from_file(const std::filesystem::path& path,
                                                                     std::uint64_t offset, const AssetLoaders& loaders,
                                                                     const TypeRegistry& types) {
  auto file_size = regular_file_size(path);
  if (!file_size) return file_size.error();
  // An offset equal to the size is refused too, as no byte would be left to read. Past this point
  // `available` is at least 1 and can't wrap.
  if (offset >= file_size.value()) {
    return load_error(LoadErrorCode::kTruncated, "asset bundle offset " + std::to_string(offset) +
                                                     " lies past the end of " + path.string() + " (" +
                                                     std::to_string(file_size.value()) + " bytes)");
  }
  // Read the header first so a corrupt length never turns into a large read.
  const std::uint64_t available = file_size.value() - offset;
  // Near the end of the file fewer bytes than a full header may remain; `bundle_total_size` then
  // gets the short range and judges it.
  auto header = read_file_range(path, offset, std::min<std::uint64_t>(available, kBundleHeaderSize));
  if (!header) return header.error();
  auto total = bundle_total_size(header.value());
  if (!total) return load_error(total.error().code, total.error().message + " in " + path.string());
  // For a 1000-byte file and offset 900, `available` is 100, so a header claiming 4000 bytes fails
  // here before anything that large is read.
  if (total.value() > available) {
    return load_error(LoadErrorCode::kTruncated, "asset bundle " + path.string() + " truncated: needs " +
                                                     std::to_string(total.value()) + " bytes after offset " +
                                                     std::to_string(offset) + ", has " + std::to_string(available));
  }
  auto container = read_file_range(path, offset, total.value());
  if (!container) return container.error();
  // The offset becomes 0 because `container` starts at the container's first byte. Whatever
  // follows the container in the file isn't read.
  auto bundle = load_from_memory(std::move(container).value(), 0, loaders, types);
  if (!bundle) return load_error(bundle.error().code, bundle.error().message + " in " + path.string());
  return bundle;
}

LoadResult<std::unique_ptr<AssetBundle>> AssetBundle::load_from_memory(std::vector<std::uint8_t> bytes,
                                                                       std::uint64_t offset,
                                                                       const AssetLoaders& loaders,
                                                                       const TypeRegistry& types) {
  if (offset >= bytes.size()) {
    return load_error(LoadErrorCode::kTruncated, "asset bundle offset " + std::to_string(offset) +
                                                     " lies past the end of " + std::to_string(bytes.size()) +
                                                     " bytes");
  }
  auto index = parse_bundle(std::span<const std::uint8_t>(bytes).subspan(static_cast<std::size_t>(offset)));
  if (!index) return index.error();
  // The constructor is private, so `std::make_unique` can't reach it. `bytes` is moved whole,
  // including what precedes `offset`, which is why the offset is kept.
  return std::unique_ptr<AssetBundle>(
      new AssetBundle(std::move(bytes), offset, std::move(index).value(), loaders, types));
}

std::vector<std::string> AssetBundle::asset_names() const {
  std::vector<std::string> names;
  if (!loaded_) return names;
  for (const BundleEntry& entry : index_.entries) names.push_back(entry.name);
  return names;
}

bool AssetBundle::contains(std::string_view name) const { return loaded_ && index_.find(name) != nullptr; }

LoadResult<std::shared_ptr<Asset>> AssetBundle::load_asset(std::string_view name, std::string_view kind) {
  if (!loaded_) {
    return load_error(LoadErrorCode::kNotFound, "asset bundle is unloaded; cannot load \"" + std::string(name) + "\"");
  }
  const BundleEntry* entry = index_.find(name);
  if (entry == nullptr) {
    return load_error(LoadErrorCode::kNotFound, "asset bundle has no asset \"" + std::string(name) + "\"");
  }
  // Compares with the kind stored in the index, and does so before the cache lookup: a wrong kind
  // fails even when the asset is already decoded.
  if (!kind.empty() && kind != entry->kind) {
    return load_error(LoadErrorCode::kWrongType, "asset \"" + entry->name + "\" is of kind \"" + entry->kind +
                                                     "\", not \"" + std::string(kind) + "\"");
  }
  if (auto cached = cache_.find(name); cached != cache_.end()) return cached->second;
  // Decoding may come back here for referenced assets. If A needs B and B needs A, the second
  // request for A finds its name already in the set and fails instead of recursing without end.
  if (!decoding_.insert(entry->name).second) {
    return load_error(LoadErrorCode::kBadFormat, "asset \"" + entry->name + "\" refers to itself");
  }
  // Entry offsets count from the data section: offset 100, data start 40 and entry offset 8 give
  // index 148 in `bytes_`.
  const auto start = static_cast<std::size_t>(offset_ + index_.data_start + entry->offset);
  const std::span<const std::uint8_t> bytes(bytes_.data() + start, static_cast<std::size_t>(entry->size));
  auto asset = loaders_.decode(bytes, AssetLoadContext{entry->name, entry->kind, *this, types_});
  // Removed on failure as well, so a later call may try again. Only successes are cached.
  decoding_.erase(entry->name);
  if (!asset) return asset;
  cache_.emplace(entry->name, asset.value());
  return asset;
}

// `clear` alone would keep the vector's capacity, so `shrink_to_fit` asks for the memory back.
// Dropping the cache releases just the bundle's own references. There is no way to reload:
// `loaded_` stays false, and a new bundle has to be created.
void AssetBundle::unload() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  index_ = BundleIndex{};
  cache_.clear();
  loaded_ = false;
}

}  // namespace engine
