/*
 * Connects textures, sprites and fonts to the asset loaders, and offers direct loading by path
 * that falls back to a placeholder. The decoders pass errors back to their caller, while the load
 * functions log them and still return something to draw.
 */
#include "engine/render/render_assets.h"

#include "engine/core/log.h"

namespace engine {
namespace {

LoadResult<std::shared_ptr<Asset>> decode_texture(std::span<const std::uint8_t> bytes,
                                                  const AssetLoadContext& context) {
  auto texture = Texture2D::from_image_bytes(bytes, std::string(context.name));
  if (!texture) return texture.error();
  return std::shared_ptr<Asset>(std::move(texture.value()));
}

// A sprite is decoded as a texture first, then wrapped, so it fails on the same bytes with the
// same error.
LoadResult<std::shared_ptr<Asset>> decode_sprite(std::span<const std::uint8_t> bytes, const AssetLoadContext& context) {
  auto texture = Texture2D::from_image_bytes(bytes, std::string(context.name));
  if (!texture) return texture.error();
  return std::shared_ptr<Asset>(Sprite::from_texture(std::move(texture.value())));
}

LoadResult<std::shared_ptr<Asset>> decode_font(std::span<const std::uint8_t> bytes, const AssetLoadContext& context) {
  // The span only views the caller's bytes, so the font is given its own copy.
  auto font = Font::from_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::string(context.name));
  if (!font) return font.error();
  return std::shared_ptr<Asset>(std::move(font.value()));
}

// T needs a static placeholder() that converts to shared_ptr<T>.
template <class T>
std::shared_ptr<T> or_placeholder(LoadResult<std::shared_ptr<T>> loaded) {
  if (loaded) return std::move(loaded.value());
  log_error(loaded.error().message + "; drawing a placeholder");
  return T::placeholder();
}

}  // namespace

void register_render_asset_kinds(AssetLoaders& loaders) {
  // Sprites and textures register the same extensions, so an extension alone does not tell the two
  // kinds apart.
  const std::vector<std::string> images{".png", ".jpg", ".jpeg"};
  loaders.register_kind(std::string(Sprite::kKind), decode_sprite, images);
  loaders.register_kind(std::string(Texture2D::kKind), decode_texture, images);
  loaders.register_kind(std::string(Font::kKind), decode_font, {".ttf", ".ttc", ".otf"});
}

std::shared_ptr<Sprite> load_sprite_or_placeholder(const std::string& path) {
  return or_placeholder(Sprite::load_file(path));
}

std::shared_ptr<Texture2D> load_texture_or_placeholder(const std::string& path) {
  return or_placeholder(Texture2D::load_file(path));
}

std::shared_ptr<Font> load_font_or_placeholder(const std::string& path) {
  return or_placeholder(Font::load_file(path));
}

}  // namespace engine
