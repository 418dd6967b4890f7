/*
 * Keeps a material's properties in three separate lists, for floats, colours and textures, and
 * finds them by a linear search for the name. Reads never add an entry and fall back to a default;
 * writes go through entry(), which appends what is missing. One name may stand in several lists at
 * once, since each getter looks only in its own.
 */
#include "engine/scene/material.h"

#include <algorithm>

namespace engine {
namespace {

// The pointer leads into the vector and is valid only until the vector grows. If a name occurs
// twice, the first entry wins.
template <class Entry>
const Entry* find_entry(const std::vector<Entry>& entries, std::string_view name) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
  return it != entries.end() ? &*it : nullptr;
}

template <class Entry>
Entry& entry(std::vector<Entry>& entries, std::string_view name) {
  // Casting const away is allowed because the vector came in as non-const.
  if (const Entry* found = find_entry(entries, name)) return const_cast<Entry&>(*found);
  Entry& made = entries.emplace_back();
  made.name = std::string(name);
  return made;
}

}  // namespace

// Also true for a texture entry whose texture is null.
bool Material::has_property(std::string_view name) const {
  return find_entry(floats_, name) != nullptr || find_entry(colors_, name) != nullptr ||
         find_entry(textures_, name) != nullptr;
}

float Material::get_float(std::string_view name) const {
  const MaterialFloat* found = find_entry(floats_, name);
  return found != nullptr ? found->value : 0;
}

void Material::set_float(std::string_view name, float value) { entry(floats_, name).value = value; }

Color Material::get_color(std::string_view name) const {
  const MaterialColor* found = find_entry(colors_, name);
  return found != nullptr ? found->value : Color::white();
}

void Material::set_color(std::string_view name, Color value) { entry(colors_, name).value = value; }

const MaterialTexture* Material::find_texture(std::string_view name) const { return find_entry(textures_, name); }
// Makes the slot when needed, so texture, offset and scale can be set in any order: an offset set
// first waits in a slot with a null texture.
MaterialTexture& Material::texture_slot(std::string_view name) { return entry(textures_, name); }

// Null means either no entry or an entry without a texture; has_property tells them apart.
std::shared_ptr<Texture2D> Material::get_texture(std::string_view name) const {
  const MaterialTexture* found = find_texture(name);
  return found != nullptr ? found->texture : nullptr;
}

void Material::set_texture(std::string_view name, std::shared_ptr<Texture2D> texture) {
  texture_slot(name).texture = std::move(texture);
}

Vector2 Material::get_texture_offset(std::string_view name) const {
  const MaterialTexture* found = find_texture(name);
  return found != nullptr ? found->offset : Vector2{};
}

void Material::set_texture_offset(std::string_view name, Vector2 offset) { texture_slot(name).offset = offset; }

Vector2 Material::get_texture_scale(std::string_view name) const {
  const MaterialTexture* found = find_texture(name);
  // The default is 1 because a scale of 0 would collapse all coordinates onto one point of the
  // texture.
  return found != nullptr ? found->scale : Vector2{1, 1};
}

void Material::set_texture_scale(std::string_view name, Vector2 scale) { texture_slot(name).scale = scale; }

}  // namespace engine
