// publish.h — writes the install package and the server's release folder.
//
//   PublishSettings        server-version folder, branch, channel, app version
//   load_publish_settings  reads and checks the settings file
//   Progress               receives one line per step (files can be large)
//   publish                hashes the content, builds the launcher bundle, writes
//                          the outputs that are asked for
//   release_folder_of      where publish puts the release under a root
//
// Each output folder is written beside its final place and swapped in only
// when complete, so a failed run leaves the previous output as it was. Only an
// empty folder or one written before (with its ablist.txt or manifest.txt) is
// replaced: anything else is refused, never deleted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/publish/content.h"
#include "tools/release/manifest.h"
#include "tools/release/result.h"

namespace tools {

// ---- Settings ---------------------------------------------------------------

struct PublishSettings {
  std::string server_version;    // "server_version": folder under the root
  std::string branch;            // "branch", such as "release"
  std::string channel;           // "channel", such as "def"
  std::int32_t app_version = 0;  // "app_version": the package's version name
};

Result<PublishSettings> load_publish_settings(const std::filesystem::path& path);

// ---- Publishing -------------------------------------------------------------

using Progress = std::function<void(std::string_view line)>;

struct PublishTargets {
  std::optional<std::filesystem::path> package;       // streaming-assets folder to write
  std::optional<std::filesystem::path> release_root;  // root the server serves
};

struct PublishReport {
  std::vector<ManifestEntry> entries;            // the manifest, in order
  std::optional<std::filesystem::path> release;  // the release folder written
};

std::filesystem::path release_folder_of(const std::filesystem::path& root, const PublishSettings& settings);

Result<PublishReport> publish(const Content& content, const PublishSettings& settings, const PublishTargets& targets,
                              const Progress& progress);

}  // namespace tools
