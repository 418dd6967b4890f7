/*
 * Describes the scene layer's enum, structs, data assets and components to the type registry,
 * pairing each data key with the member it fills. Bounds gets a codec of its own because its data
 * form is a centre and a size, which are checked before a box is built from them. The string keys
 * are what editor data refers to, so renaming a member is harmless while renaming a key stops
 * existing data from matching.
 */
#include "engine/scene/scene_types.h"

#include "engine/scene/camera.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/mesh_renderer.h"
#include "engine/scene/sprite_renderer.h"

namespace engine {

// A box in editor data is its centre and its size.
template <>
struct FieldCodec<Bounds> {
  static constexpr FieldKind kKind = FieldKind::kStruct;
  static LoadResult<void> read(const nlohmann::json& json, Bounds& out, FieldContext& context,
                               const std::string& path) {
    // The centre and size are read into locals and reach the target only after every check has
    // passed, so a failed read leaves the box as it was.
    if (!json.is_object()) return field_error(path, "an object with \"center\" and \"size\"", json);
    // Starting from the current box makes both keys optional: data with only a size of [2, 2, 2]
    // keeps the centre the box already had.
    Vector3 center = out.center, size = out.size();
    for (const auto& [key, value] : json.items()) {
      // An unknown key is an error rather than being skipped, so a misspelt "centre" is reported
      // with its path.
      if (key != "center" && key != "size") return field_error(path + "." + key, "no such member of a box", value);
      auto result = FieldCodec<Vector3>::read(value, key == "center" ? center : size, context, path + "." + key);
      if (!result) return result;
    }
    // Zero is allowed, which lets flat boxes through; one negative component rejects the whole
    // box.
    if (size.x < 0 || size.y < 0 || size.z < 0) return field_error(path + ".size", "sizes of 0 or more", json);
    out = Bounds(center, size);
    return {};
  }
  static void copy(const Bounds& from, Bounds& to, FieldContext&) { to = from; }
};

void register_scene_types(TypeRegistry& types) {
  types.add_enum<ClearMode>("ClearMode", {{"SolidColor", ClearMode::solid_color}, {"Nothing", ClearMode::nothing}});
  types.add_struct<MaterialFloat>("MaterialFloat")
      .field("name", &MaterialFloat::name)
      .field("value", &MaterialFloat::value);
  types.add_struct<MaterialColor>("MaterialColor")
      .field("name", &MaterialColor::name)
      .field("value", &MaterialColor::value);
  types.add_struct<MaterialTexture>("MaterialTexture")
      .field("name", &MaterialTexture::name)
      .field("texture", &MaterialTexture::texture)
      .field("offset", &MaterialTexture::offset)
      .field("scale", &MaterialTexture::scale);
  types.add_data<Material>("Material")
      .field("shader", &Material::shader)
      .field("floats", &Material::floats_)
      .field("colors", &Material::colors_)
      .field("textures", &Material::textures_);
  types.add_data<Mesh>("Mesh")
      .field("vertices", &Mesh::vertices)
      .field("uv", &Mesh::uv)
      .field("triangles", &Mesh::triangles);

  types.add_component<Camera>("Camera")
      .field("orthographic", &Camera::orthographic)
      .field("field_of_view", &Camera::field_of_view)
      .field("orthographic_size", &Camera::orthographic_size)
      .field("near_clip_plane", &Camera::near_clip_plane)
      .field("far_clip_plane", &Camera::far_clip_plane)
      .field("depth", &Camera::depth)
      .field("culling_mask", &Camera::culling_mask)
      .field("clear_mode", &Camera::clear_mode)
      .field("background_color", &Camera::background_color)
      .field("rect", &Camera::rect);
  // Every renderer ends with the base's two fields.
  auto renderer = [](auto builder) {
    // The material field binds directly to the private pointer, which the friend declaration in
    // Renderer permits, so loading does not go through set_shared_material. The lambda takes any
    // builder type, which lets the three renderer components share it after adding their own
    // fields.
    builder.field("material", &Renderer::shared_material_).field("sorting_order", &Renderer::sorting_order);
    return builder;
  };
  renderer(types.add_component<SpriteRenderer>("SpriteRenderer")
               .field("sprite", &SpriteRenderer::sprite)
               .field("color", &SpriteRenderer::color)
               .field("flip_x", &SpriteRenderer::flip_x)
               .field("flip_y", &SpriteRenderer::flip_y)
               .field("pixels_per_unit", &SpriteRenderer::pixels_per_unit));
  renderer(types.add_component<MeshRenderer>("MeshRenderer").field("mesh", &MeshRenderer::mesh));
  renderer(types.add_component<SkinnedMeshRenderer>("SkinnedMeshRenderer")
               .field("shared_mesh", &SkinnedMeshRenderer::shared_mesh)
               .field("local_bounds", &SkinnedMeshRenderer::local_bounds));
}

}  // namespace engine
