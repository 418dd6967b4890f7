// bundle.h — asset bundles built from folders of asset files.
//
//   BundleAsset        one asset: its name inside the bundle, its kind, the file
//   asset_file         one file as an asset named `name`, its kind from the file extension
//   scan_asset_folder  every file below a folder, named by its path from there without
//                      the extension ("beacon/001" for beacon/001.jpg), sorted by name
//   write_bundle       the assets into a bundle file after `offset` filler bytes; prefabs
//                      and data assets must be valid JSON
//
// Kinds by extension: text, bytes, prefab (.prefab), data (.asset), sprite (.png .jpg .jpeg),
// font, anim (.anim), controller (.controller), skeleton.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/release/result.h"

namespace tools {

struct BundleAsset {
  std::string name;            // asset name inside the bundle
  std::string kind;            // decoder kind, from the file extension
  std::filesystem::path path;  // where to read it
};

// `shown` names the file in errors ("launcher/VersionUpdater.prefab").
Result<BundleAsset> asset_file(const std::filesystem::path& path, std::string name, const std::string& shown);

Result<std::vector<BundleAsset>> scan_asset_folder(const std::filesystem::path& folder);

Result<Done> write_bundle(const std::vector<BundleAsset>& assets, const std::filesystem::path& path,
                          std::uint64_t offset = 0);

}  // namespace tools
