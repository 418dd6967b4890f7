/*
 * Duplicates a live object tree into the world of the original. A checking pass first proves that
 * the component types are registered, then a recursive pass builds objects and components while
 * recording original-to-copy pairs, and a last pass copies fields using those pairs. The passes
 * share the copier's reference table and pending lists, so they must run in that order, once per
 * copier.
 */
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/prefab.h"
#include "engine/io/type_registry.h"

namespace engine {
namespace {

// Copies a live tree: objects and components first, then fields, so that every
// reference into the tree can be pointed at its copy.
class TreeCopier {
 public:
  explicit TreeCopier(const TypeRegistry& types) : types_(types) {}

  // Every component must have a registered type (a plain transform needs none).
  LoadResult<void> check(const SceneObject& object) const {
    for (std::size_t i = 0; i < object.component_count(); ++i) {
      const Component& component = object.component(i);
      // Only an exact Transform in slot 0 is exempt; a derived transform has another typeid and
      // must be registered.
      if (i == 0 && typeid(component) == typeid(Transform)) continue;
      const TypeInfo* type = types_.find(typeid(component));
      if (type == nullptr || type->category != TypeCategory::kComponent) {
        return load_error(LoadErrorCode::kNotFound,
                          "cannot copy \"" + object.name() + "\": a component of an unregistered type");
      }
    }
    const Transform& transform = object.transform();
    for (int i = 0; i < transform.child_count(); ++i) {
      if (auto result = check(transform.child(i)->object()); !result) return result;
    }
    return {};
  }

  // Relies on check having accepted the whole tree: the type lookup below is dereferenced without
  // a null test.
  SceneObject& copy(const SceneObject& original, Transform* parent) {
    SceneObject& made = original.world().create_object(original.name(), parent);
    made.set_tag(original.tag());
    made.set_layer(original.layer());
    for (std::size_t i = 0; i < original.component_count(); ++i) {
      const Component& component = original.component(i);
      if (i == 0 && typeid(component) == typeid(Transform)) {
        // No component is added here, because the new object's existing transform stands in for
        // the original one. Its local values are set further down rather than through pending_.
        references_.add_copy(component, made.transform());
        continue;
      }
      const TypeInfo* type = types_.find(typeid(component));
      const bool enabled = component.enabled();
      Component* added = made.add_component(
          ComponentFactory{type->name, type->component.create, type->component.is_transform}, [enabled](Component& c) {
            if (!enabled) c.set_enabled(false);
          });
      references_.add_copy(component, *added);
      // Fields wait here because they may refer to objects that have no copy yet.
      pending_.push_back(Pending{type, &component, added});
    }
    references_.add_copy(original, made);
    const Transform& from = original.transform();
    made.transform().set_local_position(from.local_position());
    made.transform().set_local_rotation(from.local_rotation());
    made.transform().set_local_scale(from.local_scale());
    // Recorded before the children are visited, so a parent precedes its descendants in inactive_.
    if (!original.active_self()) inactive_.push_back(&made);
    for (int i = 0; i < from.child_count(); ++i) copy(from.child(i)->object(), &made.transform());
    return made;
  }

  // Runs after the whole tree exists. If a root component refers to a child object, that child's
  // copy is made only after the root's components, so copying the field during copy() would find
  // no pair for it.
  void copy_fields() {
    FieldContext context{types_, nullptr, &references_};
    for (const Pending& each : pending_) {
      // The const_cast is there because the same owner function serves both sides and is handed a
      // mutable Component; the original is the source.
      each.type->copy_fields(each.type->component.owner(const_cast<Component&>(*each.original)),
                             each.type->component.owner(*each.copy), context);
    }
    // Objects are switched off only once their fields are in place.
    for (SceneObject* object : inactive_) object->set_active(false);
  }

 private:
  struct Pending {
    const TypeInfo* type;
    const Component* original;
    Component* copy;
  };
  const TypeRegistry& types_;
  ReferenceTable references_;
  std::vector<Pending> pending_;
  std::vector<SceneObject*> inactive_;
};

}  // namespace

LoadResult<SceneObject*> instantiate(const SceneObject& original, Transform* parent, const TypeRegistry& types) {
  TreeCopier copier(types);
  // Checking comes before any creation, so an unregistered type anywhere in the tree leaves the
  // world without a partial copy.
  if (auto result = copier.check(original); !result) return result.error();
  // The batch stays alive until the function returns, so it spans both the building of the tree
  // and the copying of fields.
  World::CreationBatch batch(original.world());
  SceneObject& root = copier.copy(original, parent);
  copier.copy_fields();
  return &root;
}

}  // namespace engine
