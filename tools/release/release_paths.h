// release_paths.h — where a request may point inside the release folder.
//
//   plain_segment         one folder or file name: no separators, no dot names
//   resolve_content_file  URL path -> file under the root, or nothing (404)
//   release_folder        root/<server version>/<branch>/<channel>/android/ver<N>
//   kManifestFile         the manifest's file name inside a release folder
//
// The root is canonical; every resolved file is checked to stay under it after
// symbolic links are followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tools {

inline constexpr std::string_view kManifestFile = "manifest.txt";

bool plain_segment(std::string_view segment);

// Only regular files; hidden names, whatever lies in shell-publish's staging
// folders ("*.partial/", "*.old/") and the manifest are never served by GET (the
// manifest goes out through "getablist.php", behind the key).
std::optional<std::filesystem::path> resolve_content_file(const std::filesystem::path& root,
                                                          std::string_view url_path);

std::filesystem::path release_folder(const std::filesystem::path& root, std::string_view server_version,
                                     std::string_view branch, std::string_view channel, std::int32_t app_version);

}  // namespace tools
