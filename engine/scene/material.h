// material.h — how a renderer looks: a shader name and properties by name.
//
//   Material   shader name; float, colour and texture properties by name, each texture with
//              an offset and a scale; the main colour "_Color" and main texture "_MainTex"
//              that the software renderer uses
//
// A data asset (type "Material" in ".asset" documents):
//   { "type": "Material", "fields": { "shader": "scrolling",
//     "colors": [{"name": "_Color", "value": "#FFFFFF"}],
//     "textures": [{"name": "_MainTex", "texture": "textures/sea", "offset": [0, 0], "scale": [1, 1]}],
//     "floats": [{"name": "_ScrollX", "value": 0.5}] } }
// Reading a property that is not set gives its default (0, white, none, offset 0, scale 1).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/vector.h"
#include "engine/io/data_asset.h"
#include "engine/io/field_codec.h"
#include "engine/render/texture.h"

namespace engine {

class TypeRegistry;

inline constexpr std::string_view kMainColorProperty = "_Color";
inline constexpr std::string_view kMainTextureProperty = "_MainTex";

struct MaterialFloat : EditorStruct {
  std::string name;
  float value = 0;
};

struct MaterialColor : EditorStruct {
  std::string name;
  Color value = Color::white();
};

struct MaterialTexture : EditorStruct {
  std::string name;
  std::shared_ptr<Texture2D> texture;  // may be empty
  Vector2 offset;                      // in texture widths and heights
  Vector2 scale{1, 1};
};

class Material final : public DataAsset {
 public:
  std::string shader = "unlit";  // which drawing the material asks for; the software renderer has one

  bool has_property(std::string_view name) const;

  float get_float(std::string_view name) const;
  void set_float(std::string_view name, float value);
  Color get_color(std::string_view name) const;
  void set_color(std::string_view name, Color value);
  std::shared_ptr<Texture2D> get_texture(std::string_view name) const;
  void set_texture(std::string_view name, std::shared_ptr<Texture2D> texture);
  Vector2 get_texture_offset(std::string_view name) const;
  void set_texture_offset(std::string_view name, Vector2 offset);
  Vector2 get_texture_scale(std::string_view name) const;
  void set_texture_scale(std::string_view name, Vector2 scale);

  // The main colour and texture.
  Color color() const { return get_color(kMainColorProperty); }
  void set_color(Color value) { set_color(kMainColorProperty, value); }
  std::shared_ptr<Texture2D> main_texture() const { return get_texture(kMainTextureProperty); }
  void set_main_texture(std::shared_ptr<Texture2D> texture) { set_texture(kMainTextureProperty, std::move(texture)); }
  Vector2 main_texture_offset() const { return get_texture_offset(kMainTextureProperty); }
  void set_main_texture_offset(Vector2 offset) { set_texture_offset(kMainTextureProperty, offset); }

 private:
  friend void register_scene_types(TypeRegistry& types);
  MaterialTexture& texture_slot(std::string_view name);
  const MaterialTexture* find_texture(std::string_view name) const;

  std::vector<MaterialFloat> floats_;
  std::vector<MaterialColor> colors_;
  std::vector<MaterialTexture> textures_;
};

}  // namespace engine
