#include "engine/render/render_assets.h"

#include "engine/render/font.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

LoadResult<std::shared_ptr<Asset>> decode_texture(std::span<const std::uint8_t> bytes,
                                                  const AssetLoadContext& context) {
  auto texture = Texture2D::from_image_bytes(bytes, std::string(context.name));
  if (!texture) return texture.error();
  return std::shared_ptr<Asset>(std::move(texture.value()));
}

LoadResult<std::shared_ptr<Asset>> decode_sprite(std::span<const std::uint8_t> bytes,
                                                 const AssetLoadContext& context) {
  auto texture = Texture2D::from_image_bytes(bytes, std::string(context.name));
  if (!texture) return texture.error();
  return std::shared_ptr<Asset>(Sprite::from_texture(std::move(texture.value())));
}

LoadResult<std::shared_ptr<Asset>> decode_font(std::span<const std::uint8_t> bytes, const AssetLoadContext& context) {
  auto font = Font::from_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::string(context.name));
  if (!font) return font.error();
  return std::shared_ptr<Asset>(std::move(font.value()));
}

}  // namespace

void register_render_asset_kinds(AssetLoaders& loaders) {
  const std::vector<std::string> images{".png", ".jpg", ".jpeg"};
  loaders.register_kind(std::string(Sprite::kKind), decode_sprite, images);
  loaders.register_kind(std::string(Texture2D::kKind), decode_texture, images);
  loaders.register_kind(std::string(Font::kKind), decode_font, {".ttf", ".ttc", ".otf"});
}

}  // namespace engine
