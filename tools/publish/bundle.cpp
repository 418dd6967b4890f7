/*
 * Collects asset files and packs them into one bundle file. A folder scan turns each file into a
 * name, a kind and a path, without reading its contents; writing later loads the bytes, checks the
 * JSON kinds and hands everything to the bundle writer. Kinds come from the engine's own loader
 * tables, so the extensions accepted here are those registered there. The first problem ends
 * either step with an error.
 */
#include "tools/publish/bundle.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/anim/anim_types.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/bundle_format.h"
#include "engine/render/render_assets.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// The table is built on the first call and shared afterwards. An asset kind that neither register
// function adds is unknown to the whole file.
const engine::AssetLoaders& asset_kinds() {
  static const engine::AssetLoaders loaders = [] {
    engine::AssetLoaders table;
    engine::register_render_asset_kinds(table);
    engine::register_anim_asset_kinds(table);
    return table;
  }();
  return loaders;
}

Result<std::vector<std::uint8_t>> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path.string()};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Tells a read that broke off from a normal end of file, so a partly read asset is not packed as
  // if it were complete.
  if (in.bad()) return Error{"cannot read " + path.string()};
  return bytes;
}

}  // namespace

Result<BundleAsset> asset_file(const fs::path& path, std::string name, const std::string& shown) {
  const std::string kind = asset_kinds().kind_for_extension(path.extension().string());
  if (name.empty() || kind.empty()) {
    std::string known;
    for (const auto& extension : asset_kinds().extensions("")) known += " " + extension;
    return Error{shown + ": unknown asset extension (known:" + known + ")"};
  }
  return BundleAsset{std::move(name), kind, path};
}

Result<std::vector<BundleAsset>> scan_asset_folder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return Error{"asset folder " + folder.string() + " not found"};
  std::vector<BundleAsset> assets;
  std::set<std::string> names;
  // The error_code forms keep listing failures from throwing. A failure at the start or while
  // advancing ends the loop and is reported after it.
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_directory()) continue;
    const fs::path relative = it->path().lexically_relative(folder);
    if (!it->is_regular_file()) return Error{relative.generic_string() + " is not a regular file"};
    auto asset = asset_file(it->path(), relative.parent_path() / relative.stem(), relative.generic_string());
    if (!asset) return Error{asset.error()};
    asset->name = fs::path(asset->name).generic_string();
    // Names drop the extension, so beacon/001.jpg and beacon/001.png both become "beacon/001" and
    // the scan fails rather than choosing one.
    if (!names.insert(asset->name).second) return Error{"two assets are named \"" + asset->name + "\""};
    assets.push_back(std::move(asset.value()));
  }
  if (error) return Error{"cannot list " + folder.string() + ": " + error.message()};
  // Directory order is unspecified; sorting makes the list the same for the same files. Names are
  // unique by now, so no ties remain.
  std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return assets;
}

Result<Done> write_bundle(const std::vector<BundleAsset>& assets, const fs::path& path, std::uint64_t offset) {
  engine::BundleWriter writer;
  for (const auto& asset : assets) {
    auto bytes = read_bytes(asset.path);
    if (!bytes) return Error{bytes.error()};
    // A document that cannot be parsed would fail only when the game loads it.
    if ((asset.kind == "prefab" || asset.kind == "data") &&
        nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false).is_discarded()) {
      // The parser was called with exceptions off, so bad input comes back as a discarded value
      // instead of a throw.
      return Error{asset.path.string() + " is not valid JSON"};
    }
    auto added = writer.add(asset.name, asset.kind, std::move(bytes.value()));
    if (!added) return Error{asset.path.string() + ": " + added.error().message};
  }
  // The target path is first used here, after all assets were read and added, so a bad asset
  // leaves an existing bundle as it was.
  auto written = writer.write_file(path, offset);
  if (!written) return Error{written.error().message};
  return Done{};
}

}  // namespace tools
