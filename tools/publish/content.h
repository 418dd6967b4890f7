// content.h — the content folder shell-publish reads.
//
//   ContentFile      one file to ship: its release name and where it is
//   Content          everything found, checked
//   scan_content     reads and checks a content folder
//   package_name     the name a file has inside the install package
//
// Layout: every regular file at the top is a content file (asset bundles,
// "hotfix.dll", "hotfix.pdb", ...); the folder "launcher" holds the launcher
// prefab "VersionUpdater.prefab" and the assets it uses, one asset per file,
// named by the file name without its extension. Nothing else may be there.
//
// The manifest keys files by name without extension, so two such names cannot
// both be listed. The one allowed pair is "hotfix.dll" with its debug file
// "hotfix.pdb": the pdb goes into the install package only, since the host
// never reads it and the manifest keeps the module itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/publish/bundle.h"
#include "tools/release/file_name.h"
#include "tools/release/result.h"

namespace tools {

inline constexpr std::string_view kLauncherBundle = "versionupdater.ab";
inline constexpr std::string_view kLauncherPrefab = "VersionUpdater";  // asset and object name
inline constexpr std::string_view kPackageFileList = "ablist.txt";

struct ContentFile {
  SplitName split;             // name and extension, as the manifest lists them
  std::filesystem::path path;  // where to read it
  std::uint64_t size = 0;      // bytes
  bool in_release = true;      // false for the debug file: package only

  std::string file_name() const { return split.name + "." + split.ext; }
};

struct Content {
  std::vector<ContentFile> files;     // sorted by file name
  std::vector<BundleAsset> launcher;  // sorted by asset name
};

Result<Content> scan_content(const std::filesystem::path& folder);

// The hot-fix module's code travels as ".ab" in the package: in a name that
// contains "hotfix", every ".dll" becomes ".ab".
std::string package_name(const std::string& file_name);

}  // namespace tools
