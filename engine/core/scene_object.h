// scene_object.h — a named object in a scene: a transform plus components.
//
//   SceneObject   name, tag, layer, active-self / active-in-hierarchy, its scene;
//                 add_component (typed, or by factory), get-component variants,
//                 send-message by name
//
// Objects are made and destroyed through World (create_object, destroy); the world owns
// them. Keep a Handle<SceneObject> where a pointer could outlive the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/named_methods.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

using SceneId = std::uint32_t;

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  World& world() const { return *world_; }
  SceneId scene() const { return scene_; }

  // ---- Identity ----
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }  // "Untagged" by default
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  // ---- Activity ----
  bool active_self() const { return active_self_; }
  // Active itself and every parent active.
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Sends on_enable / on_disable to the components whose effective state changes,
  // parents before children.
  void set_active(bool active);
  bool is_destroying() const { return destroying_; }

  // ---- Components ----
  Transform& transform() const { return *transform_; }

  // Makes a T, attaches it and runs on_create (and on_enable when active) before
  // returning. A Transform subtype replaces the plain transform in place; when the
  // object already has a transform of that kind it is returned, of another kind: null.
  template <class T, class... Args>
  T* add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(
        attach(std::make_unique<T>(std::forward<Args>(args)...), std::is_base_of_v<Transform, T>, {}));
  }
  // Type-erased add: setup (may be empty) runs after attaching, before on_create.
  Component* add_component(const ComponentFactory& factory, const ComponentSetup& setup = {});

  std::size_t component_count() const { return components_.size(); }
  Component& component(std::size_t index) const { return *components_[index]; }

  // First component of type T on this object (also one being destroyed this frame).
  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> found;
    for (const auto& c : components_)
      if (auto* typed = dynamic_cast<T*>(c.get())) found.push_back(typed);
    return found;
  }
  // Depth first, this object first; inactive descendants only when asked.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    T* found = nullptr;
    visit_tree(include_inactive, [&](const SceneObject& o) {
      found = o.get_component<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const {
    std::vector<T*> found;
    visit_tree(include_inactive, [&](const SceneObject& o) {
      for (T* c : o.get_components<T>()) found.push_back(c);
      return true;
    });
    return found;
  }
  // This object, then each parent up to the root.
  template <class T>
  T* get_component_in_parent() const;

  // ---- Calls by name ----
  // Calls method `name` on every component of this object that has it, in component
  // order, with the argument (monostate: none). Returns how many were called. With
  // require_receiver an error is logged when none has it; a component whose method
  // does not take the argument is reported as an error and skipped.
  int send_message(std::string_view name, const MessageValue& argument = {},
                   SendMessageOptions options = SendMessageOptions::require_receiver);

 private:
  friend class World;
  friend class Lifecycle;
  friend class Transform;

  SceneObject(World& world, std::string name, SceneId scene);
  void update_activity();         // recomputes active-in-hierarchy here and below
  void set_scene(SceneId scene);  // for this object and its descendants
  Component* attach(std::unique_ptr<Component> component, bool is_transform, const ComponentSetup& setup);
  // Calls visit(object) depth first until it returns false.
  template <class Visit>
  bool visit_tree(bool include_inactive, Visit&& visit) const;

  World* world_;                                        // owner
  std::string name_;                                    // as given
  std::string tag_ = "Untagged";                        // one tag
  int layer_ = 0;                                       // rendering / query layer
  SceneId scene_;                                       // the scene its root belongs to
  bool active_self_ = true;                             // its own flag
  bool active_in_hierarchy_ = true;                     // and every parent's
  bool destroying_ = false;                             // destroy requested
  Transform* transform_ = nullptr;                      // == components_[0]
  std::vector<std::unique_ptr<Component>> components_;  // in add order
  std::size_t slot_ = 0;                                // index in the world's object list
};

// ---- Template definitions -------------------------------------------------------------

template <class Visit>
bool SceneObject::visit_tree(bool include_inactive, Visit&& visit) const {
  if (!include_inactive && !active_in_hierarchy_) return true;
  if (!visit(*this)) return false;
  for (int i = 0; i < transform_->child_count(); ++i)
    if (!transform_->child(i)->object().visit_tree(include_inactive, visit)) return false;
  return true;
}

template <class T>
T* SceneObject::get_component_in_parent() const {
  for (const Transform* t = transform_; t != nullptr; t = t->parent())
    if (T* found = t->object().get_component<T>()) return found;
  return nullptr;
}

template <class T>
T* Component::get_component() const {
  return object_->get_component<T>();
}

}  // namespace engine
