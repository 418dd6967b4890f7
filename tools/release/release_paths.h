// release_paths.h — where a request may point inside the release folder.
//
//   plain_segment         one folder or file name: no separators, no dot names
//   content_relative_path URL path -> the path under the root it names, or nothing (404)
//   release_folder        root/<server version>/<branch>/<channel>/android/ver<N>
//   kManifestFile         the manifest's file name inside a release folder
//
// Only names are checked here; whoever opens the path keeps it under the root
// when symbolic links are followed (shell-server opens it beneath the root).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

inline constexpr std::string_view kManifestFile = "manifest.txt";

bool plain_segment(std::string_view segment);

// Hidden names, whatever lies in shell-publish's staging folders ("*.partial/",
// "*.old/") and the manifest are never served by GET (the manifest goes out
// through "getablist.php", behind the key).
std::optional<std::string> content_relative_path(std::string_view url_path);

std::filesystem::path release_folder(const std::filesystem::path& root, std::string_view server_version,
                                     std::string_view branch, std::string_view channel, std::int32_t app_version);

}  // namespace tools
