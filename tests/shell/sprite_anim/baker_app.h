// baker_app.h — an app set up for the in-game baker: the working folder is `root`, and the
// install package (root/package) holds a clip in its medias folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"

namespace sprite_anim_test {

// Null (with the reason in `error`) when no app could start. The caller restores the working folder.
inline std::unique_ptr<engine::App> start_baker_app(const std::filesystem::path& root,
                                                    const std::filesystem::path& clip, std::string& error) {
  std::filesystem::create_directories(root / "package" / "medias");
  std::filesystem::copy_file(clip, root / "package" / "medias" / "clip.mp4");
  std::filesystem::current_path(root);
  engine::AppSettings settings;
  settings.facts.persistent_data_path = (root / "persistent").string();
  settings.facts.streaming_assets_path = (root / "package").string();
  auto created = engine::App::create(std::move(settings));
  if (!created) {
    error = created.error();
    return nullptr;
  }
  return std::move(created).value();
}

}  // namespace sprite_anim_test
