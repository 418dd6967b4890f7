/*
 * Draws indexed triangle meshes: both renderer classes hand their mesh, matrix and active material
 * to one shared function, which moves the corners to world space and passes them to
 * draw_world_triangle. The classes differ in where their local bounds come from. Without a mesh,
 * nothing is drawn.
 */
#include "engine/scene/mesh_renderer.h"

#include <cmath>

#include "engine/core/transform.h"

namespace engine {
namespace {

void draw_mesh(const WorldView& view, const Mesh& mesh, const Matrix4x4& local_to_world, const Material* material) {
  static const PixelImage kNoTexture;
  // Holding the pointer for the whole function keeps alive the pixels that the reference below
  // refers to.
  const std::shared_ptr<Texture2D> texture = material != nullptr ? material->main_texture() : nullptr;
  const PixelImage& pixels = texture ? texture->pixels() : kNoTexture;
  const Rgba8 tint = to_rgba8(material != nullptr ? material->color() : Color::white());
  const Vector2 offset = material != nullptr ? material->main_texture_offset() : Vector2{};
  const Vector2 scale = material != nullptr ? material->get_texture_scale(kMainTextureProperty) : Vector2{1, 1};
  const std::size_t vertex_count = mesh.vertices.size();
  // One or two leftover indices at the end are ignored, so 7 indices give 2 triangles; adding to t
  // also avoids the unsigned wrap that size() - 2 would have on an empty list.
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    std::array<WorldVertex, 3> corners;
    bool valid = true;
    for (std::size_t k = 0; k < 3; ++k) {
      const int index = mesh.triangles[t + k];
      if (index < 0 || static_cast<std::size_t>(index) >= vertex_count) {
        valid = false;
        break;
      }
      const auto i = static_cast<std::size_t>(index);
      const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
      // Scale comes before offset: uv 0.5 with scale 2 and offset 0.25 gives 1.25. Corners may
      // leave 0..1 because wrapping happens later, for each pixel.
      corners[k] = {local_to_world.multiply_point3x4(mesh.vertices[i]),
                    {uv.x * scale.x + offset.x, uv.y * scale.y + offset.y}};
    }
    if (valid) draw_world_triangle(view, corners, pixels, tint, TextureWrap::repeat);
  }
}

}  // namespace

Bounds MeshRenderer::bounds() const { return world_bounds_of(mesh ? mesh->bounds() : Bounds{}); }

void MeshRenderer::draw(const WorldView& view) const {
  if (mesh) draw_mesh(view, *mesh, transform().local_to_world_matrix(), active_material());
}

Bounds SkinnedMeshRenderer::bounds() const { return world_bounds_of(local_bounds); }

void SkinnedMeshRenderer::draw(const WorldView& view) const {
  if (shared_mesh) draw_mesh(view, *shared_mesh, transform().local_to_world_matrix(), active_material());
}

}  // namespace engine
