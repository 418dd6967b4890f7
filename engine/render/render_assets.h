// render_assets.h — the render layer's asset kinds for bundles and the resources folder.
//
//   "sprite"   PNG or JPEG bytes -> Sprite over the whole picture (.png .jpg .jpeg)
//   "texture"  PNG or JPEG bytes -> Texture2D (same extensions; sprite is preferred)
//   "font"     TrueType/OpenType bytes -> Font (.ttf .ttc .otf)
#pragma once

#include "engine/io/asset_loaders.h"

namespace engine {

// Adds the three kinds to `loaders` (by default the process-wide table).
void register_render_asset_kinds(AssetLoaders& loaders = shared_asset_loaders());

}  // namespace engine
