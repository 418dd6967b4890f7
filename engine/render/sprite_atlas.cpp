/*
 * Reads sprite atlases from JSON and hands them out by tag. The reader checks the whole document
 * as it goes and returns either a complete atlas or the first error, so a half-read atlas never
 * gets out. The registered loader feeds it the asset's bytes and a lookup into the asset's own
 * source. The request table sits apart from this: it gives out whatever its handler answers and
 * remembers the first atlas for each tag.
 */
#include "engine/render/sprite_atlas.h"

#include "engine/core/log.h"
#include "engine/io/json_document.h"

namespace engine {
namespace {

LoadError atlas_error(std::string_view name, const std::string& what) {
  return load_error(LoadErrorCode::kBadFormat, "sprite atlas \"" + std::string(name) + "\": " + what);
}

}  // namespace

std::shared_ptr<Sprite> SpriteAtlas::get_sprite(std::string_view sprite_name) const {
  for (const auto& [known, sprite] : sprites)
    if (known == sprite_name) return sprite;
  return nullptr;
}

LoadResult<std::shared_ptr<SpriteAtlas>> read_sprite_atlas(std::string_view json_text, std::string_view name,
                                                           const TextureLookup& textures) {
  auto document = parse_json_document(json_text, "sprite atlas");
  if (!document) return document.error();
  const nlohmann::json& json = document.value();
  if (!json.is_object()) return atlas_error(name, "the document is not a JSON object");
  const auto tag = json.find("tag");
  const auto texture_name = json.find("texture");
  const auto list = json.find("sprites");
  if (tag == json.end() || !tag->is_string()) return atlas_error(name, "\"tag\" is missing");
  if (texture_name == json.end() || !texture_name->is_string()) return atlas_error(name, "\"texture\" is missing");
  if (list == json.end() || !list->is_array()) return atlas_error(name, "\"sprites\" is not a list");
  // An empty lookup counts as a texture that was not found. Whichever way the texture fails, the
  // caller gets kBadFormat from atlas_error, with the lookup's message kept in the text but not
  // its code.
  auto texture = textures ? textures(texture_name->get<std::string>())
                          : LoadResult<std::shared_ptr<Texture2D>>(load_error(LoadErrorCode::kNotFound, "no textures"));
  if (!texture)
    return atlas_error(name, "texture \"" + texture_name->get<std::string>() + "\": " + texture.error().message);
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->set_name(std::string(name));
  atlas->tag = tag->get<std::string>();
  const int width = texture.value()->width(), height = texture.value()->height();
  for (const auto& entry : *list) {
    const auto sprite_name = entry.find("name");
    const auto rect = entry.find("rect");
    // In this JSON library find returns end on a value that is not an object, so the lookups above
    // may run before is_object is tested.
    if (!entry.is_object() || sprite_name == entry.end() || !sprite_name->is_string() || rect == entry.end() ||
        !rect->is_array() || rect->size() != 4)
      return atlas_error(name, "each sprite needs a \"name\" and a \"rect\" [x, y, width, height]");
    int r[4];
    for (std::size_t i = 0; i < 4; ++i) {
      // A value written as 32.0 is a floating-point number to the parser and is refused. The range
      // is tested before the cast below narrows the value to int.
      if (!(*rect)[i].is_number_integer() || !std::in_range<int>((*rect)[i].get<std::int64_t>()))
        return atlas_error(name,
                           "sprite \"" + sprite_name->get<std::string>() + "\": rect values must be whole numbers");
      r[i] = static_cast<int>((*rect)[i].get<std::int64_t>());
    }
    // Subtracting from the texture's size avoids the overflow that x + width could have with a
    // huge x. In a texture 64 wide, x 48 with width 16 passes (16 <= 16) and width 17 fails.
    const bool inside = r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[3] > 0 && r[2] <= width - r[0] && r[3] <= height - r[1];
    if (!inside)
      return atlas_error(name, "sprite \"" + sprite_name->get<std::string>() + "\": rect lies outside the texture");
    if (atlas->get_sprite(sprite_name->get<std::string>()))
      return atlas_error(name, "sprite \"" + sprite_name->get<std::string>() + "\" is listed twice");
    auto sprite = Sprite::create(texture.value(), PixelRect{r[0], r[1], r[2], r[3]});
    sprite->set_name(sprite_name->get<std::string>());
    atlas->sprites.emplace_back(sprite_name->get<std::string>(), std::move(sprite));
  }
  return atlas;
}

void register_sprite_atlas_kind(AssetLoaders& loaders) {
  loaders.register_kind(
      std::string(SpriteAtlas::kKind),
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext& context) -> LoadResult<std::shared_ptr<Asset>> {
        // The lambda may capture the context by reference because read_sprite_atlas calls the
        // lookup before it returns and does not keep it.
        auto atlas = read_sprite_atlas(as_text(bytes), context.name, [&](std::string_view texture) {
          return context.source.load<Texture2D>(texture);
        });
        if (!atlas) return atlas.error();
        return std::shared_ptr<Asset>(atlas.value());
      },
      {".spriteatlas"});
}

void SpriteAtlasRequests::request(const std::string& tag, SpriteAtlasAnswer answer) {
  if (auto kept = find(tag)) {
    if (answer) answer(kept);
    return;
  }
  if (!handler_) {
    log_warning("sprite atlas \"" + tag + "\" was requested, but nothing answers atlas requests");
    return;
  }
  // The answer may come during this call or later, and the callback holds this table's address, so
  // the table must still exist then. A null answer is passed on but not kept, so the next request
  // asks the handler again. If two requests for a tag are open together, the first atlas is kept,
  // yet each caller gets its own answer.
  handler_(tag, [this, tag, answer = std::move(answer)](std::shared_ptr<SpriteAtlas> atlas) {
    if (atlas && !find(tag)) answered_.emplace_back(tag, atlas);
    if (answer) answer(std::move(atlas));
  });
}

std::shared_ptr<SpriteAtlas> SpriteAtlasRequests::find(std::string_view tag) const {
  for (const auto& [known, atlas] : answered_)
    if (known == tag) return atlas;
  return nullptr;
}

SpriteAtlasRequests& sprite_atlas_requests() {
  static SpriteAtlasRequests requests;
  return requests;
}

}  // namespace engine
