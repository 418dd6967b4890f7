// sprite_renderer.h — a sprite drawn as a quad in the world.
//
//   SpriteRenderer   sprite, colour (tint), flip on x and y, pixels per world unit; the
//                    quad is centred on the object, in its x-y plane, facing -z
//
// Without a sprite it draws nothing and its bounds are an empty box at its position.
#pragma once

#include <memory>

#include "engine/core/geometry.h"
#include "engine/render/sprite.h"
#include "engine/scene/renderer.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool flip_x = false;
  bool flip_y = false;
  float pixels_per_unit = 100;  // sprite pixels per world unit

  // The sprite's size in world units before the transform's scale.
  Vector2 size() const;
  Bounds bounds() const override;
  void draw(const WorldView& view) const override;

 private:
  friend void register_scene_types(TypeRegistry& types);
};

}  // namespace engine
