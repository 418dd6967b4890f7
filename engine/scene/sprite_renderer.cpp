/*
 * Turns a sprite into a textured quad centred on the object's origin. The size in world units
 * feeds both the bounds used for culling and the corners used for drawing, so the two agree; the
 * transform is applied afterwards in each case.
 */
#include "engine/scene/sprite_renderer.h"

#include <utility>

#include "engine/core/transform.h"

namespace engine {

Vector2 SpriteRenderer::size() const {
  // Written as a negated comparison so that NaN is caught along with zero and negatives, before
  // the divisions below.
  if (!sprite || !(pixels_per_unit > 0)) return {};
  return {static_cast<float>(sprite->rect().width) / pixels_per_unit,
          static_cast<float>(sprite->rect().height) / pixels_per_unit};
}

Bounds SpriteRenderer::bounds() const {
  const Vector2 s = size();
  return world_bounds_of(Bounds(Vector3::zero(), Vector3{s.x, s.y, 0}));
}

void SpriteRenderer::draw(const WorldView& view) const {
  if (!sprite) return;
  const Vector2 half = size() * 0.5f;
  const PixelImage& pixels = sprite->texture()->pixels();
  if (pixels.empty()) return;
  const PixelRect r = sprite->rect();
  const auto w = static_cast<float>(pixels.width()), h = static_cast<float>(pixels.height());
  // Texture rows count downwards, texture coordinates upwards.
  float u0 = static_cast<float>(r.x) / w, u1 = static_cast<float>(r.x + r.width) / w;
  // For a 64-row texture, a rectangle at row 0 with height 16 gives v0 = 0.75 and v1 = 1.
  float v0 = 1 - static_cast<float>(r.y + r.height) / h, v1 = 1 - static_cast<float>(r.y) / h;
  // Flipping swaps texture coordinates only; the corners and bounds stay put.
  if (flip_x) std::swap(u0, u1);
  if (flip_y) std::swap(v0, v1);
  const Matrix4x4 m = transform().local_to_world_matrix();
  const std::array<WorldVertex, 4> corners = {
      WorldVertex{m.multiply_point3x4({-half.x, -half.y, 0}), {u0, v0}},
      WorldVertex{m.multiply_point3x4({-half.x, half.y, 0}), {u0, v1}},
      WorldVertex{m.multiply_point3x4({half.x, half.y, 0}), {u1, v1}},
      WorldVertex{m.multiply_point3x4({half.x, -half.y, 0}), {u1, v0}},
  };
  draw_world_quad(view, corners, pixels, to_rgba8(color));
}

}  // namespace engine
