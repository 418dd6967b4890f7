// render_assets.h — the render layer's asset kinds for bundles and the resources folder.
//
//   "sprite"   PNG or JPEG bytes -> Sprite over the whole picture (.png .jpg .jpeg)
//   "texture"  PNG or JPEG bytes -> Texture2D (same extensions; sprite is preferred)
//   "font"     TrueType/OpenType bytes -> Font (.ttf .ttc .otf)
//
//   load_*_or_placeholder  a file for code that must draw something: on failure the
//                          error is logged and the placeholder comes back
#pragma once

#include <memory>
#include <string>

#include "engine/io/asset_loaders.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {

// Adds the three kinds to `loaders` (by default the process-wide table).
void register_render_asset_kinds(AssetLoaders& loaders = shared_asset_loaders());

std::shared_ptr<Sprite> load_sprite_or_placeholder(const std::string& path);
std::shared_ptr<Texture2D> load_texture_or_placeholder(const std::string& path);
std::shared_ptr<Font> load_font_or_placeholder(const std::string& path);

}  // namespace engine
