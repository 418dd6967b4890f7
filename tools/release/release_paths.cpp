/*
 * Checks names that come from requests and builds release folder paths. content_relative_path cuts
 * a URL path at its slashes and passes each piece through plain_segment, giving up at the first
 * bad one. release_folder joins its arguments unchecked, so names from a request must pass
 * plain_segment first.
 */
#include "tools/release/release_paths.h"

#include <algorithm>
#include <string>

namespace tools {

bool plain_segment(std::string_view segment) {
  // The leading dot test also refuses "." and "..", so no piece can step up a folder.
  if (segment.empty() || segment.size() > 255 || segment.front() == '.') return false;
  return std::all_of(segment.begin(), segment.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::optional<std::string> content_relative_path(std::string_view url_path) {
  if (url_path.empty() || url_path.front() != '/') return std::nullopt;
  std::string_view rest = url_path.substr(1);
  std::string_view last;
  while (true) {
    const auto slash = rest.find('/');
    last = rest.substr(0, slash);
    // An empty piece fails too, so "/", "/a/" and "/a//b" name nothing.
    if (!plain_segment(last)) return std::nullopt;
    // Only folders are staged; a listed file may well be named "x.old".
    const bool folder = slash != std::string_view::npos;
    if (folder && (last.ends_with(".partial") || last.ends_with(".old"))) return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  // last holds the final piece here, so the manifest is refused at any depth.
  if (last == kManifestFile) return std::nullopt;
  return std::string(url_path.substr(1));
}

std::filesystem::path release_folder(const std::filesystem::path& root, std::string_view server_version,
                                     std::string_view branch, std::string_view channel, std::int32_t app_version) {
  return root / std::string(server_version) / std::string(branch) / std::string(channel) / "android" /
         ("ver" + std::to_string(app_version));
}

}  // namespace tools
