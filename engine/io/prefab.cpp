/*
 * Turns a JSON document into a checked prefab and builds live object trees from it. Parsing has
 * two stages: DocumentReader fills a tree of templates, then PrefabChecker reads their field
 * values into throwaway components, which proves them readable and loads the assets they name into
 * the prefab. Building reads the same values again, now into components in a world, with assets
 * served from the prefab alone. Both times the ids of the whole tree go into a ReferenceTable
 * before the first field is read, so a reference may name something that comes later in the
 * document.
 */
#include "engine/io/prefab.h"

#include <algorithm>
#include <set>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/json_document.h"
#include "engine/io/type_registry.h"

namespace engine {
namespace {

using ObjectTemplate = PrefabAsset::ObjectTemplate;
using ComponentTemplate = PrefabAsset::ComponentTemplate;

// The line break keeps the two parts apart: kind "ab" with name "c" gives "ab\nc", while "a" with
// "bc" gives "a\nbc". RecordingSource writes under this key and KeptAssets looks up by it, so both
// must build it the same way.
std::string asset_key(std::string_view kind, std::string_view name) {
  return std::string(kind) + '\n' + std::string(name);
}

ComponentFactory factory_of(const TypeInfo& type) {
  return ComponentFactory{type.name, type.component.create, type.component.is_transform};
}

// ---- Reading the document ----

// Deeper trees are refused, so that walking them can never exhaust the stack.
constexpr int kMaxDepth = 256;

// Fills the templates from the JSON tree, stopping at the first error, whose message carries the
// path of the object at fault. One reader serves one document, because ids_ gathers the ids seen
// so far.
class DocumentReader {
 public:
  explicit DocumentReader(const TypeRegistry& types) : types_(types) {}

  // Takes field values out of the document rather than copying them: copying a
  // JSON value is recursive, and field values are outside input of any depth.
  LoadResult<void> read_object(nlohmann::json& json, const std::string& parent_path, ObjectTemplate& out,
                               int depth = 0) {
    if (!json.is_object()) return field_error(parent_path, "an object", json);
    // The root has depth 0, so an object at depth 256 still passes and one at 257 is refused. The
    // later walks over the templates recurse as well and rely on this limit.
    if (depth > kMaxDepth) {
      return load_error(LoadErrorCode::kTooLarge,
                        parent_path + ": objects nested more than " + std::to_string(kMaxDepth) + " deep");
    }
    static const std::set<std::string, std::less<>> kKeys = {"id",     "name",      "tag",        "layer",
                                                             "active", "transform", "components", "children"};
    FieldContext context{types_, nullptr, nullptr};
    // The name comes first because the paths in later messages are built from it. A child "Child"
    // of the root "Panel" reports as "Panel/Child", while an error in the name itself can only use
    // the parent's path.
    if (auto result = read_optional(json, "name", out.name, context, parent_path); !result) return result;
    const std::string path = parent_path.empty() ? out.name : parent_path + "/" + out.name;
    // Unknown keys are errors rather than ignored, so a misspelt optional key such as "layr" can't
    // silently leave the default in place.
    for (const auto& item : json.items()) {
      if (!kKeys.contains(item.key())) {
        return load_error(LoadErrorCode::kBadFormat, path + ": unknown key \"" + item.key() + "\"");
      }
    }
    if (auto result = read_id(json, path, out.id); !result) return result;
    if (auto result = read_optional(json, "tag", out.tag, context, path); !result) return result;
    if (auto result = read_optional(json, "layer", out.layer, context, path); !result) return result;
    if (auto result = read_optional(json, "active", out.active, context, path); !result) return result;
    if (auto result = read_transform(json, path, out); !result) return result;
    if (auto result = read_list(json, "components", path, out.components,
                                [&](nlohmann::json& item, auto& into) { return read_component(item, path, into); });
        !result) {
      return result;
    }
    // Reading c.type here needs no null check: read_component has already refused entries whose
    // type isn't registered.
    const auto transforms = std::count_if(out.components.begin(), out.components.end(),
                                          [](const ComponentTemplate& c) { return c.type->component.is_transform; });
    if (transforms > 1) return load_error(LoadErrorCode::kBadFormat, path + ": more than one transform component");
    return read_list(json, "children", path, out.children,
                     [&](nlohmann::json& item, auto& into) { return read_object(item, path, into, depth + 1); });
  }

 private:
  // Reads json[key], a list, appending one item per entry.
  template <class Item, class ReadItem>
  static LoadResult<void> read_list(nlohmann::json& json, const char* key, const std::string& path,
                                    std::vector<Item>& out, ReadItem read_item) {
    // A missing key leaves the list empty and is no error. The test must come before json[key],
    // which on a non-const JSON object would add a null entry under that key.
    if (!json.contains(key)) return {};
    nlohmann::json& list = json[key];
    if (!list.is_array()) return field_error(path + "." + key, "a list", list);
    for (nlohmann::json& entry : list) {
      // Each entry starts from a fresh item, so values it leaves out keep the template's defaults.
      // An item that fails to read is never appended.
      Item item;
      if (auto result = read_item(entry, item); !result) return result;
      out.push_back(std::move(item));
    }
    return {};
  }

  template <class V>
  static LoadResult<void> read_optional(const nlohmann::json& json, const char* key, V& out, FieldContext& context,
                                        const std::string& path) {
    // A missing key leaves out untouched, so the default from the template's declaration stands.
    // On a const JSON object, [] with a missing key is undefined, hence the test first.
    if (!json.contains(key)) return {};
    return FieldCodec<V>::read(json[key], out, context, path + "." + key);
  }

  LoadResult<void> read_id(const nlohmann::json& json, const std::string& path, std::optional<std::int64_t>& out) {
    if (!json.contains("id")) return {};
    // A number written with a fraction, even 1.0, is parsed as floating point and so is refused
    // here.
    if (!json["id"].is_number_integer()) return field_error(path + ".id", "an integer id", json["id"]);
    const auto id = json["id"].get<std::int64_t>();
    // Objects and components share one set of ids: an object with id 2 and a component with id 2
    // clash, wherever they sit in the tree. ReferenceTable keeps one entry per id, so a second use
    // would replace the first.
    if (!ids_.insert(id).second) {
      return load_error(LoadErrorCode::kBadFormat, path + ": id " + std::to_string(id) + " is used twice");
    }
    out = id;
    return {};
  }

  LoadResult<void> read_transform(const nlohmann::json& json, const std::string& path, ObjectTemplate& out) {
    if (!json.contains("transform")) return {};
    const nlohmann::json& values = json["transform"];
    const std::string where = path + ".transform";
    if (!values.is_object()) return field_error(where, "an object", values);
    // Both keys end up in out.rotation, so if both were allowed the order of the keys would decide
    // which one wins.
    if (values.contains("rotation") && values.contains("euler")) {
      return load_error(LoadErrorCode::kBadFormat, where + ": give \"rotation\" or \"euler\", not both");
    }
    FieldContext context{types_, nullptr, nullptr};
    for (const auto& item : values.items()) {
      const std::string key_path = where + "." + item.key();
      LoadResult<void> result;
      if (item.key() == "position") {
        result = FieldCodec<Vector3>::read(item.value(), out.position, context, key_path);
      } else if (item.key() == "rotation") {
        result = FieldCodec<Quaternion>::read(item.value(), out.rotation, context, key_path);
      } else if (item.key() == "euler") {
        Vector3 degrees;
        result = FieldCodec<Vector3>::read(item.value(), degrees, context, key_path);
        // Only the quaternion is stored. The conversion also runs when the read failed, but the
        // error returned below then discards the whole template.
        out.rotation = Quaternion::euler(degrees);
      } else if (item.key() == "scale") {
        result = FieldCodec<Vector3>::read(item.value(), out.scale, context, key_path);
      } else {
        result = load_error(LoadErrorCode::kBadFormat, where + ": unknown key \"" + item.key() + "\"");
      }
      if (!result) return result;
    }
    return {};
  }

  LoadResult<void> read_component(nlohmann::json& json, const std::string& path, ComponentTemplate& out) {
    // The order of the tests matters: "type" is looked up only once json is known to be an object
    // that has it.
    if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
      return field_error(path + ".components", "{\"type\": name, ...}", json);
    }
    // A reference into the document, not a copy. It stays valid to the end because only the
    // "fields" value is moved out below, never "type".
    const std::string& type_name = json["type"].get_ref<const std::string&>();
    const std::string where = path + ": " + type_name;
    out.type = types_.find(type_name);
    // The registry also holds types that aren't components, so finding the name isn't enough.
    // After this test out.type is never null, which the checker and the builder rely on.
    if (out.type == nullptr || out.type->category != TypeCategory::kComponent) {
      return load_error(LoadErrorCode::kNotFound, where + ": no component type \"" + type_name + "\" is registered");
    }
    for (const auto& item : json.items()) {
      if (item.key() != "type" && item.key() != "id" && item.key() != "enabled" && item.key() != "fields") {
        return load_error(LoadErrorCode::kBadFormat, where + ": unknown key \"" + item.key() + "\"");
      }
    }
    if (auto result = read_id(json, where, out.id); !result) return result;
    FieldContext context{types_, nullptr, nullptr};
    if (auto result = read_optional(json, "enabled", out.enabled, context, where); !result) return result;
    if (json.contains("fields")) {
      // Moving takes the whole subtree without recursion and leaves null behind in the document.
      // The shape is tested afterwards on out.fields, since the document no longer holds the
      // value. The values themselves stay unread until PrefabChecker.
      out.fields = std::move(json["fields"]);
      if (!out.fields.is_object()) return field_error(where + ".fields", "an object of field values", out.fields);
    }
    return {};
  }

  const TypeRegistry& types_;
  // Filled by read_id for the whole tree.
  std::set<std::int64_t> ids_;
};

// Loads referenced assets through the prefab's source and keeps them in the prefab.
class RecordingSource final : public AssetSource {
 public:
  RecordingSource(AssetSource* source, std::map<std::string, std::shared_ptr<Asset>, std::less<>>& assets)
      : source_(source), assets_(assets) {}

  LoadResult<std::shared_ptr<Asset>> load_asset(std::string_view name, std::string_view kind) override {
    if (source_ == nullptr) {
      return load_error(LoadErrorCode::kNotFound, "no asset source for \"" + std::string(name) + "\"");
    }
    auto asset = source_->load_asset(name, kind);
    // Only successful loads are kept. The shared pointer makes the prefab a co-owner, so the asset
    // lives at least as long as the prefab, whatever the source does with its own copy.
    if (asset) assets_[asset_key(kind, name)] = asset.value();
    return asset;
  }

 private:
  AssetSource* source_;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>>& assets_;
};

// Serves the assets a prefab loaded with it.
class KeptAssets final : public AssetSource {
 public:
  explicit KeptAssets(const std::map<std::string, std::shared_ptr<Asset>, std::less<>>& assets) : assets_(assets) {}

  LoadResult<std::shared_ptr<Asset>> load_asset(std::string_view name, std::string_view kind) override {
    // Finds an asset only under the same kind and name that the check asked for. Nothing is loaded
    // here, so instantiating doesn't depend on the original source.
    auto found = assets_.find(asset_key(kind, name));
    if (found == assets_.end()) {
      return load_error(LoadErrorCode::kNotFound, "prefab did not load asset \"" + std::string(name) + "\"");
    }
    return found->second;
  }

 private:
  const std::map<std::string, std::shared_ptr<Asset>, std::less<>>& assets_;
};

// Visits an object's components first, then its children one by one with their whole subtrees.
// PrefabChecker counts on this being the order in which make_stand_ins creates its components.
void for_each_component(const ObjectTemplate& object, const std::function<void(const ComponentTemplate&)>& visit) {
  for (const ComponentTemplate& component : object.components) visit(component);
  for (const ObjectTemplate& child : object.children) for_each_component(child, visit);
}

}  // namespace

// ---- Checking: every field read into unattached stand-ins ----

class PrefabChecker {
 public:
  // The recorder writes straight into prefab.assets_, so the assets found during the check are
  // already in place when it ends.
  PrefabChecker(PrefabAsset& prefab, AssetSource* source) : prefab_(prefab), recorder_(source, prefab.assets_) {}

  LoadResult<void> check() {
    make_stand_ins(prefab_.root_);
    FieldContext context{*prefab_.types_, &recorder_, &references_};
    std::size_t index = 0;
    LoadResult<void> result;
    for_each_component(prefab_.root_, [&](const ComponentTemplate& component) {
      Component& stand_in = *stand_ins_[index++];
      if (result) {
        result = component.type->read_fields(component.type->component.owner(stand_in), component.fields, context,
                                             component.type->name);
      }
    });
    return result;
  }

 private:
  // Walks the tree in the same order as for_each_component and registers the ids on the way. The
  // raw pointers handed to references_ stay valid while stand_ins_ grows, because the vector moves
  // the owning pointers and not the components.
  void make_stand_ins(const ObjectTemplate& object) {
    std::vector<Component*> components;
    bool has_transform = false;
    for (const ComponentTemplate& component : object.components) {
      stand_ins_.push_back(component.type->component.create());
      components.push_back(stand_ins_.back().get());
      has_transform = has_transform || component.type->component.is_transform;
      if (component.id) references_.add_component_id(*component.id, *stand_ins_.back());
    }
    if (!has_transform) {
      transforms_.push_back(std::make_unique<Transform>());
      components.insert(components.begin(), transforms_.back().get());
    }
    // No scene object exists during the check, so null is passed. The entry is still marked as an
    // object's, which keeps it distinct from a component's.
    if (object.id) references_.add_object_id(*object.id, nullptr, std::move(components));
    for (const ObjectTemplate& child : object.children) make_stand_ins(child);
  }

  PrefabAsset& prefab_;
  RecordingSource recorder_;
  ReferenceTable references_;
  std::vector<std::unique_ptr<Component>> stand_ins_;   // one per component, in tree order
  std::vector<std::unique_ptr<Transform>> transforms_;  // for objects without a listed transform
};

// ---- Instantiating a prefab ----

class PrefabBuilder {
 public:
  explicit PrefabBuilder(const PrefabAsset& prefab) : prefab_(prefab), kept_(prefab.assets_) {}

  // Works in three steps: create the whole tree, read the fields, then deactivate. The batch is
  // open until the function returns, so creation hooks wait for all three.
  LoadResult<SceneObject*> build(World& world, Transform* parent) {
    World::CreationBatch batch(world);
    SceneObject& root = make_object(prefab_.root_, world, parent);
    FieldContext context{*prefab_.types_, &kept_, &references_};
    // By now make_object has registered all ids, so a parent may refer to its child and a child to
    // its parent.
    for (const Pending& each : pending_) {
      const TypeInfo& type = *each.source->type;
      auto result = type.read_fields(type.component.owner(*each.made), each.source->fields, context, type.name);
      if (!result) {
        // Destroying the root while the batch is still open removes the half-filled tree, so the
        // caller gets either a complete instance or none.
        world.destroy(root);
        return result.error();
      }
    }
    // Objects are switched off only after the fields of the whole tree are set.
    for (SceneObject* object : inactive_) object->set_active(false);
    return &root;
  }

 private:
  SceneObject& make_object(const ObjectTemplate& object, World& world, Transform* parent) {
    SceneObject& made = world.create_object(object.name, parent);
    made.set_tag(object.tag);
    made.set_layer(object.layer);
    for (const ComponentTemplate& component : object.components) {
      const bool enabled = component.enabled;
      Component* added = made.add_component(factory_of(*component.type), [enabled](Component& c) {
        if (!enabled) c.set_enabled(false);
      });
      // Fields can't be read yet, as they may name objects not created so far. The stored pointer
      // leads into the prefab's own template, which doesn't change or move while the builder runs.
      pending_.push_back(Pending{&component, added});
      if (component.id) references_.add_component_id(*component.id, *added);
    }
    // Set after the components, because a listed transform type replaces the plain one. Values
    // written earlier would go to the transform that gets replaced.
    made.transform().set_local_position(object.position);
    made.transform().set_local_rotation(object.rotation);
    made.transform().set_local_scale(object.scale);
    if (object.id) {
      std::vector<Component*> components;
      // Collected after the adds, so the list shows the object's final components, not just those
      // the document names.
      for (std::size_t i = 0; i < made.component_count(); ++i) components.push_back(&made.component(i));
      references_.add_object_id(*object.id, &made, std::move(components));
    }
    if (!object.active) inactive_.push_back(&made);
    // The parent transform is fetched here, after any replacement, for the same reason as the
    // local values above.
    for (const ObjectTemplate& child : object.children) make_object(child, world, &made.transform());
    return made;
  }

  const PrefabAsset& prefab_;
  KeptAssets kept_;
  ReferenceTable references_;
  struct Pending {
    const ComponentTemplate* source;  // type and field values
    Component* made;                  // the new component
  };
  std::vector<Pending> pending_;        // in add order
  std::vector<SceneObject*> inactive_;  // objects to deactivate once built
};

LoadResult<std::shared_ptr<PrefabAsset>> parse_prefab(std::string_view json_text, const TypeRegistry& types,
                                                      AssetSource* assets) {
  auto document = parse_json_document(json_text, "prefab");
  if (!document) return document.error();
  nlohmann::json& root = document.value();
  // Only "root" is asked for at this level; other top-level keys pass this test unread.
  if (!root.is_object() || !root.contains("root")) {
    return load_error(LoadErrorCode::kBadFormat, "prefab needs a \"root\" object");
  }
  auto prefab = std::make_shared<PrefabAsset>();
  // Must be set before the check, which uses it. The prefab keeps only this pointer, and its
  // templates point at type entries found through it, so the registry has to outlive the prefab.
  prefab->types_ = &types;
  DocumentReader reader(types);
  if (auto result = reader.read_object(root["root"], "", prefab->root_); !result) return result.error();
  if (auto result = PrefabChecker(*prefab, assets).check(); !result) return result.error();
  return prefab;
}

LoadResult<std::shared_ptr<Asset>> decode_prefab_asset(std::span<const std::uint8_t> bytes,
                                                       const AssetLoadContext& context) {
  // Assets named in the fields come from the source that is loading this prefab. With Resources as
  // that source, the check calls back into load_asset while the prefab's own decoding is still
  // under way.
  auto prefab = parse_prefab(as_text(bytes), context.types, &context.source);
  if (!prefab) return prefab.error();
  return std::shared_ptr<Asset>(std::move(prefab).value());
}

// Each call uses a new builder with an empty id table, and the prefab is only read, so it can be
// instantiated again and again with references that stay inside each copy.
LoadResult<SceneObject*> instantiate(const PrefabAsset& prefab, World& world, Transform* parent) {
  return PrefabBuilder(prefab).build(world, parent);
}

}  // namespace engine
