// sprite.h — a sprite: a pixel rectangle of a texture, the picture an image widget shows.
//
//   Sprite::create        a sprite over part of a texture (clipped to it)
//   Sprite::from_texture  a sprite over a whole texture
//   Sprite::load_file     a PNG or JPEG file as a sprite
//   Sprite::placeholder   the checkerboard that stands in for a missing sprite
//
// An asset of kind "sprite"; its rectangle is in texture pixels, (0, 0) top-left.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/io/asset.h"
#include "engine/io/load_result.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite final : public Asset {
 public:
  static constexpr std::string_view kKind = "sprite";

  Sprite(std::shared_ptr<const Texture> texture, PixelRect rect);

  static std::shared_ptr<Sprite> create(std::shared_ptr<const Texture> texture, PixelRect rect);
  static std::shared_ptr<Sprite> from_texture(std::shared_ptr<const Texture> texture);
  static LoadResult<std::shared_ptr<Sprite>> load_file(const std::string& path);
  static std::shared_ptr<Sprite> placeholder();

  std::string_view kind() const override { return kKind; }
  const std::shared_ptr<const Texture>& texture() const { return texture_; }
  PixelRect rect() const { return rect_; }  // the sprite's pixels within its texture

 private:
  std::shared_ptr<const Texture> texture_;  // never empty
  PixelRect rect_;                          // inside the texture
};

}  // namespace engine
