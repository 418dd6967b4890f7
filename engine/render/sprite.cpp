/*
 * Makes sprites that share ownership of their texture: every path to a sprite ends in the
 * constructor, which clips the rectangle, while the factories supply the rectangle, the name and
 * the error text.
 */
#include "engine/render/sprite.h"

#include <algorithm>

namespace engine {

Sprite::Sprite(std::shared_ptr<const Texture> texture, PixelRect rect)
    : texture_(texture != nullptr ? std::move(texture) : Texture2D::placeholder()) {
  // The corner is clamped first, then the size to what is left: in a texture 100 pixels wide, x 90
  // with width 20 gives width 10. A negative x becomes 0, and the width is not shortened for it.
  const int x = std::clamp(rect.x, 0, texture_->width());
  const int y = std::clamp(rect.y, 0, texture_->height());
  rect_ = PixelRect{x, y, std::clamp(rect.width, 0, texture_->width() - x),
                    std::clamp(rect.height, 0, texture_->height() - y)};
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<const Texture> texture, PixelRect rect) {
  return std::make_shared<Sprite>(std::move(texture), rect);
}

std::shared_ptr<Sprite> Sprite::from_texture(std::shared_ptr<const Texture> texture) {
  // The constructor would also swap in the placeholder, but the size and name are read here first.
  if (texture == nullptr) texture = Texture2D::placeholder();
  auto sprite = create(texture, PixelRect{0, 0, texture->width(), texture->height()});
  sprite->set_name(texture->name());
  return sprite;
}

LoadResult<std::shared_ptr<Sprite>> Sprite::load_file(const std::string& path) {
  auto texture = Texture2D::load_file(path);
  if (!texture) return load_error(texture.error().code, "sprite: " + texture.error().message);
  return from_texture(std::move(texture.value()));
}

std::shared_ptr<Sprite> Sprite::placeholder() {
  static const std::shared_ptr<Sprite> sprite = [] {
    auto created = from_texture(Texture2D::placeholder());
    created->set_name("placeholder");
    return created;
  }();
  return sprite;
}

}  // namespace engine
