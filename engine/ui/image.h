// image.h — picture widgets.
//
//   Image     a sprite scaled into the rectangle and tinted; a plain colour without one.
//             An override sprite (set by sprite-swap transitions) shows instead of the
//             sprite while it is set. preserve_aspect fits the picture inside. The filled
//             type shows only fill_amount of it, from the left or from the bottom.
//   RawImage  a whole texture (or its uv rectangle) scaled into the rectangle
#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class TypeRegistry;

// ---- Image ------------------------------------------------------------------

class Image : public Graphic {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  const std::shared_ptr<Sprite>& override_sprite() const { return override_sprite_; }
  void set_override_sprite(std::shared_ptr<Sprite> sprite) { override_sprite_ = std::move(sprite); }
  // The override sprite when set, else the sprite (may be empty).
  const std::shared_ptr<Sprite>& active_sprite() const { return override_sprite_ ? override_sprite_ : sprite_; }

  enum class Type { simple, filled };
  enum class FillMethod { horizontal, vertical };

  bool preserve_aspect = false;  // letterbox the sprite instead of stretching it
  Type type = Type::simple;
  FillMethod fill_method = FillMethod::horizontal;  // filled: grows from the left or the bottom
  float fill_amount = 1.0f;                         // filled: share shown, 0 to 1

  // Sizes the rectangle to the sprite's pixel size (nothing without a sprite).
  void set_native_size();
  void draw(DrawContext& context) const override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  std::shared_ptr<Sprite> sprite_;           // the picture; empty: a solid rectangle
  std::shared_ptr<Sprite> override_sprite_;  // shown instead of sprite_ while set
};

// ---- Raw image --------------------------------------------------------------

class RawImage : public Graphic {
 public:
  const std::shared_ptr<const Texture>& texture() const { return texture_; }
  void set_texture(std::shared_ptr<const Texture> texture) { texture_ = std::move(texture); }
  // Part of the texture shown, in 0-1 units from its top-left corner.
  Rect uv_rect{0, 0, 1, 1};

  void draw(DrawContext& context) const override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  std::shared_ptr<const Texture> texture_;  // empty: a solid rectangle
};

}  // namespace engine
