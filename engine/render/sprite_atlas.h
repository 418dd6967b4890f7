// sprite_atlas.h — named sprites cut from one texture, and atlases requested by tag.
//
//   SpriteAtlas          tag, sprites by name (get_sprite), count; kind "atlas" (.spriteatlas)
//   read_sprite_atlas    the document reader
//   SpriteAtlasRequests  where a tag's atlas comes from when something asks for it: the
//                        game sets one handler (the request shape: a tag and an answer
//                        callback taking the atlas); request(tag) asks it and hands the
//                        answer on; answers are kept per tag
//
// Document form:
//   { "tag": "icons", "texture": "ui/icons_sheet",
//     "sprites": [{"name": "coin", "rect": [0, 0, 32, 32]}] }   rects in texture pixels,
// (0, 0) the top-left corner; a rect outside the texture or a repeated name is refused.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/asset.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/load_result.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {

class SpriteAtlas final : public Asset {
 public:
  static constexpr std::string_view kKind = "atlas";
  std::string_view kind() const override { return kKind; }

  std::string tag;
  std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> sprites;  // in document order

  // Null when the atlas has no sprite of that name.
  std::shared_ptr<Sprite> get_sprite(std::string_view name) const;
  int sprite_count() const { return static_cast<int>(sprites.size()); }
};

using TextureLookup = std::function<LoadResult<std::shared_ptr<Texture2D>>(std::string_view name)>;

LoadResult<std::shared_ptr<SpriteAtlas>> read_sprite_atlas(std::string_view json_text, std::string_view name,
                                                           const TextureLookup& textures);

// Adds the "atlas" kind to `loaders`; the texture it names comes from the same source.
void register_sprite_atlas_kind(AssetLoaders& loaders = shared_asset_loaders());

using SpriteAtlasAnswer = std::function<void(std::shared_ptr<SpriteAtlas>)>;
using SpriteAtlasRequested = std::function<void(const std::string& tag, SpriteAtlasAnswer answer)>;

class SpriteAtlasRequests {
 public:
  void set_handler(SpriteAtlasRequested handler) { handler_ = std::move(handler); }
  bool has_handler() const { return static_cast<bool>(handler_); }

  // The kept atlas of the tag is answered at once; otherwise the handler is asked (a
  // warning line when there is none) and its answer, whenever it comes, is kept and
  // passed to `answer` (which may be empty).
  void request(const std::string& tag, SpriteAtlasAnswer answer = {});
  // The atlas answered for a tag so far; null before.
  std::shared_ptr<SpriteAtlas> find(std::string_view tag) const;
  void clear() { answered_.clear(); }

 private:
  SpriteAtlasRequested handler_;
  std::vector<std::pair<std::string, std::shared_ptr<SpriteAtlas>>> answered_;  // by requested tag
};

// The process-wide request table that the app's components use.
SpriteAtlasRequests& sprite_atlas_requests();

}  // namespace engine
