/*
 * Turns a content folder into a checked Content, or an Error for the first problem met.
 * scan_content walks the top level, passes each file name through split_release_name and uses two
 * maps to catch names that would collide in the manifest or in the install package. Only after
 * that walk does it hand launcher/ to scan_launcher, which reads the files there as bundle assets.
 * Both lists are sorted before they are returned, because directory iteration has no fixed order.
 */
#include "tools/publish/content.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/release/release_paths.h"

namespace tools {
namespace {

constexpr std::string_view kDebugFile = "hotfix.pdb";

// Names the tools write themselves; a content file may not take them.
constexpr std::string_view kReserved[] = {kLauncherBundle, kPackageFileList, kManifestFile};

Result<std::vector<BundleAsset>> scan_launcher(const std::filesystem::path& folder) {
  std::vector<BundleAsset> assets;
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const auto file = "launcher/" + entry.path().filename().string();
    if (!entry.is_regular_file()) return Error{file + " is not a regular file"};
    auto asset = asset_file(entry.path(), entry.path().stem().string(), file);
    if (!asset) return Error{asset.error()};
    // The stem is the asset name, so icon.png and icon.jpg would both be "icon" and the second one
    // met is refused.
    if (!names.insert(asset->name).second) return Error{"launcher/ has two assets named \"" + asset->name + "\""};
    assets.push_back(std::move(asset.value()));
  }
  // A folder that cannot be opened sets error and yields the end iterator, so the loop is skipped
  // and the failure surfaces here.
  if (error) return Error{"cannot list " + folder.string() + ": " + error.message()};
  const auto prefab = std::find_if(assets.begin(), assets.end(), [](const BundleAsset& a) {
    return a.name == kLauncherPrefab && a.kind == "prefab";
  });
  if (prefab == assets.end()) return Error{"launcher/ needs the prefab " + std::string(kLauncherPrefab) + ".prefab"};
  std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return assets;
}

}  // namespace

std::string package_name(const std::string& file_name) {
  if (file_name.find("hotfix") == std::string::npos) return file_name;
  std::string out = file_name;
  // Searching on from the replaced spot finds repeats: "hotfix.dll.dll" matches at 6, becomes
  // "hotfix.ab.dll", matches again at 9 and ends as "hotfix.ab.ab".
  for (auto at = out.find(".dll"); at != std::string::npos; at = out.find(".dll", at)) out.replace(at, 4, ".ab");
  return out;
}

Result<Content> scan_content(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return Error{"content folder " + folder.string() + " not found"};
  Content content;
  std::map<std::string, std::string> by_name;     // name without extension -> file
  std::map<std::string, std::string> by_package;  // package name -> file
  bool has_launcher = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const auto file = entry.path().filename().string();
    if (entry.is_directory() && file == "launcher") {
      has_launcher = true;
      continue;
    }
    if (!entry.is_regular_file())
      return Error{file + ": only files and the folder launcher/ may be in the content folder"};
    auto split = split_release_name(file);
    if (!split) return Error{split.error()};
    if (std::find(std::begin(kReserved), std::end(kReserved), file) != std::end(kReserved)) {
      return Error{file + ": this name is written by shell-publish itself"};
    }
    const bool debug_file = file == kDebugFile;
    // The debug file is keyed by its full name, so "hotfix.pdb" does not collide with the key
    // "hotfix" of hotfix.dll. On a collision emplace keeps the earlier file, which the message
    // then names.
    const auto [same, fresh] = by_name.emplace(debug_file ? file : split->name, file);
    if (!fresh) {
      return Error{file + " and " + same->second + " differ only by extension; the manifest cannot hold both"};
    }
    // Different manifest names can still meet here: "hotfix.dll.x" is renamed to "hotfix.ab.x",
    // which a file of that name already uses.
    const auto [clash, unique] = by_package.emplace(package_name(file), file);
    if (!unique) return Error{file + " and " + clash->second + " share the package name " + clash->first};
    content.files.push_back(ContentFile{split.value(), entry.path(), entry.file_size(), !debug_file});
  }
  if (error) return Error{"cannot list " + folder.string() + ": " + error.message()};
  // The count test comes first because operator[] would insert an empty entry for a missing key.
  if (!by_name.count("hotfix") || by_name["hotfix"] != "hotfix.dll") return Error{"content folder has no hotfix.dll"};
  // kReserved blocks just the exact name versionupdater.ab; the manifest keys by name alone, so
  // every other extension must be refused too.
  if (by_name.count("versionupdater")) return Error{"versionupdater.* is reserved for the launcher bundle"};
  if (!has_launcher) return Error{"content folder has no launcher/ folder"};
  auto launcher = scan_launcher(folder / "launcher");
  if (!launcher) return Error{launcher.error()};
  content.launcher = std::move(launcher.value());
  std::sort(content.files.begin(), content.files.end(),
            [](const auto& a, const auto& b) { return a.file_name() < b.file_name(); });
  return content;
}

}  // namespace tools
