/*
 * Finds, reads, decodes and caches assets by name under one root folder. load_asset checks the
 * name, tries the extensions in turn and hands the bytes to the decoder, which may call load_asset
 * again for assets the file refers to. The cache and the set of paths being decoded share the same
 * key, the full file path.
 */
#include "engine/io/resources.h"

#include <system_error>

#include "engine/core/platform_state.h"
#include "engine/io/file_util.h"

namespace engine {

bool is_valid_resource_name(std::string_view name) {
  constexpr std::size_t kMaxLength = 1024;
  if (name.empty() || name.size() > kMaxLength || name.front() == '/') return false;
  // The length 3 is given because the literal contains a null character, where the text would
  // otherwise end.
  if (name.find_first_of(std::string_view("\\\0:", 3)) != std::string_view::npos) return false;
  std::size_t start = 0;
  // "configs/xyz" yields "configs", then "xyz", and stops with start at 12. The <= matters for
  // "a/": start equals the size, the last part is empty and the name is refused.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

Resources::Resources(std::filesystem::path root, const AssetLoaders& loaders, const TypeRegistry& types)
    : root_(std::move(root)), loaders_(loaders), types_(types) {}

void Resources::set_root(std::filesystem::path root) {
  root_ = std::move(root);
  cache_.clear();
}

std::filesystem::path Resources::file_for(std::string_view name, std::string_view extension) const {
  std::filesystem::path path = root_ / std::filesystem::path(std::string(name));
  // Appends without a separator and without replacing anything, so a dot in the name survives:
  // "a.b" with ".txt" becomes "a.b.txt".
  path += extension;
  return path;
}

LoadResult<std::shared_ptr<Asset>> Resources::load_asset(std::string_view name, std::string_view kind) {
  if (!is_valid_resource_name(name)) {
    return load_error(LoadErrorCode::kBadName, "invalid resource name \"" + std::string(name) + "\"");
  }
  for (const std::string& extension : loaders_.extensions(kind)) {
    const std::filesystem::path path = file_for(name, extension);
    const std::string key = path.string();
    // A cached asset is returned without looking at the disk, so a changed file goes unnoticed
    // until forget() or clear_cache().
    if (auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    auto bytes = read_file_bytes(path);
    if (!bytes) return bytes.error();
    // A prefab that refers to itself, directly or through another, arrives here again with its
    // path still in the set. Without this stop the recursion would not end.
    if (!decoding_.insert(key).second) {
      return load_error(LoadErrorCode::kBadFormat, "resource \"" + std::string(name) + "\" refers to itself");
    }
    const std::string found_kind = loaders_.kind_for_extension(extension);
    auto asset = loaders_.decode(bytes.value(), AssetLoadContext{name, found_kind, *this, types_});
    decoding_.erase(key);
    // Failures aren't cached, so the next load tries the file again.
    if (!asset) return load_error(asset.error().code, asset.error().message + " (" + key + ")");
    cache_.emplace(key, asset.value());
    return asset;
  }
  return load_error(LoadErrorCode::kNotFound, "no resource \"" + std::string(name) + "\" in " + root_.string());
}

void Resources::forget(std::string_view name) {
  if (!is_valid_resource_name(name)) return;
  for (const std::string& extension : loaders_.extensions({})) {
    cache_.erase(file_for(name, extension).string());
  }
}

// An app's resources read the same folder with a cache of their own.
Resources& shared_resources() {
  static Resources process_own;
  return platform_state(process_own, [](const Resources& own) { return std::make_unique<Resources>(own.root()); });
}

}  // namespace engine
