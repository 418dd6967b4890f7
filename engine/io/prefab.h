// prefab.h — prefabs: object trees with components, loaded from JSON and instantiated.
//
//   PrefabAsset          a checked object tree; its assets are loaded with it
//   parse_prefab         a prefab from a JSON document (the "prefab" kind's decoder uses it)
//   decode_prefab_asset  the "prefab" kind's decoder (registered in AssetLoaders)
//   instantiate          an independent copy of a prefab, or of a live object tree
//
// Document form (file extension ".prefab" among resources, kind "prefab" in bundles):
//
//   { "root": {
//       "id": 1,                         optional; unique in the prefab, for references
//       "name": "Panel",                 default "New Object"
//       "tag": "Untagged", "layer": 0, "active": true,      optional
//       "transform": { "position": [0, 0, 0],               optional, local values;
//                      "rotation": [0, 0, 0, 1],            a quaternion x, y, z, w,
//                      "euler": [0, 90, 0],                 or Euler degrees instead
//                      "scale": [1, 1, 1] },
//       "components": [
//         { "id": 2, "type": "Health", "enabled": true,
//           "fields": { "hp": 10,                           forms as in field_codec.h
//                       "target": {"ref": 3},               an object or component id
//                       "icon": "ui/heart" } } ],          an asset of the same source
//       "children": [ { "id": 3, "name": "Child" } ] } }
//
// A component whose type is a kind of transform (a rectangle transform) replaces
// the object's plain transform, keeping the "transform" values; an object holds at
// most one. Objects nest at most 256 deep.
//
// Loading checks everything an instance needs — types, field names and values,
// ids and the types they name, assets — and loads the referenced assets, so an
// instance never fails half-way and a prefab from a bundle still instantiates
// after the bundle is unloaded. Instantiating builds the whole tree inside one
// creation batch: every field and reference is set before any creation hook runs.
// References inside the copy point into the copy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/io/asset.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/load_result.h"

namespace engine {

class World;
class SceneObject;
class Transform;
struct TypeInfo;

// ---- Prefab asset -----------------------------------------------------------

class PrefabAsset final : public Asset {
 public:
  static constexpr std::string_view kKind = "prefab";
  std::string_view kind() const override { return kKind; }

  struct ComponentTemplate {
    std::optional<std::int64_t> id;  // for references
    const TypeInfo* type = nullptr;  // registered component type
    bool enabled = true;
    nlohmann::json fields;  // checked field values
  };
  struct ObjectTemplate {
    std::optional<std::int64_t> id;  // for references
    std::string name = "New Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position;                // local
    Quaternion rotation;             // local
    Vector3 scale = Vector3::one();  // local
    std::vector<ComponentTemplate> components;
    std::vector<ObjectTemplate> children;
  };

  const ObjectTemplate& root() const { return root_; }

 private:
  friend LoadResult<std::shared_ptr<PrefabAsset>> parse_prefab(std::string_view, const TypeRegistry&, AssetSource*);
  friend class PrefabBuilder;
  friend class PrefabChecker;

  ObjectTemplate root_;
  const TypeRegistry* types_ = nullptr;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;  // referenced assets, by "kind\nname"
};

// ---- Loading ----------------------------------------------------------------

// `assets` resolves asset references and may be nullptr when the document has none.
LoadResult<std::shared_ptr<PrefabAsset>> parse_prefab(std::string_view json_text, const TypeRegistry& types,
                                                      AssetSource* assets);

LoadResult<std::shared_ptr<Asset>> decode_prefab_asset(std::span<const std::uint8_t> bytes,
                                                       const AssetLoadContext& context);

// ---- Instantiating ----------------------------------------------------------

// A new tree in the world's active scene, or under parent (keeping the prefab's
// local values). The root keeps the prefab root's name.
LoadResult<SceneObject*> instantiate(const PrefabAsset& prefab, World& world, Transform* parent = nullptr);

// A copy of a live object and its children, made through the type registry:
// every registered component is copied with its fields; a component of an
// unregistered type fails the copy before anything is made.
LoadResult<SceneObject*> instantiate(const SceneObject& original, Transform* parent = nullptr,
                                     const TypeRegistry& types = shared_type_registry());

}  // namespace engine
