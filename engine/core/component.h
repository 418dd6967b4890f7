// component.h — the base of everything that lives on a scene object.
//
//   Component         lifecycle hooks, enabled flag, routines, calls by name
//   ComponentFactory  type-erased "make one of these" for registries and prefabs
//   ComponentSetup    runs on a new component before its creation hook (field values)
//
// Lifecycle (the full order and the rules for changes during a frame are in
// lifecycle.h): derive, override the hooks you need, add with
// SceneObject::add_component<T>(). Per-frame hooks that a type does not override cost
// nothing after the first frame: their base versions take the component off that
// phase's list, so an override must not call them.
//
// Copying: Component has no clone hook. Instantiating a prefab or a live object tree
// is done by the type registry (engine/io), which knows each type's editable fields; it
// builds the copy with SceneObject::add_component(factory, setup) inside a
// World::CreationBatch so that every field and reference is in place before any
// creation hook of the copy runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/named_methods.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Lifecycle;
class Collider2D;    // engine/physics
struct Collision2D;  // engine/physics
class Collider3D;    // engine/physics

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // ---- Where it lives ----
  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;  // the object's name

  // ---- Enabled flag ----
  bool enabled() const { return enabled_; }
  // Runs on_enable / on_disable when the effective state changes.
  void set_enabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  bool is_active_and_enabled() const;
  bool is_destroying() const { return destroying_; }

  // ---- Other components of the same object (see SceneObject for the variants) ----
  template <class T>
  T* get_component() const;

  // ---- Routines ----
  RoutineHandle start_routine(Routine routine);
  void stop_routine(RoutineHandle handle);
  void stop_all_routines();

  // ---- Calls by name ----
  // Calls method `name` after `seconds` of scaled game time (in the routine phase of the
  // first frame at or after that time), unless this component is destroyed before.
  void call_later(std::string name, float seconds);
  // Cancels pending delayed calls of this component: all of them, or those of one name.
  void cancel_delayed_calls();
  void cancel_delayed_calls(std::string_view name);
  bool has_delayed_call(std::string_view name) const;
  // Calls a method of this component's table by name now.
  virtual CallStatus call_method(std::string_view name, const MessageValue& argument);
  // This type's table of named methods; none by default.
  virtual const MethodTable* method_table() const { return nullptr; }

 protected:
  // ---- Lifecycle hooks (order and rules: lifecycle.h) ----
  virtual void on_create() {}                                            // inside add_component, before it returns
  virtual void on_enable() {}                                            // became enabled and active
  virtual void on_first_frame() {}                                       // once, before its first on_frame
  virtual void on_frame();                                               // every frame
  virtual void on_physics_step();                                        // every fixed physics step
  virtual void on_late_frame();                                          // every frame, after routines
  virtual void on_gui();                                                 // immediate-mode GUI phase
  virtual void on_disable() {}                                           // became disabled or inactive
  virtual void on_destroy() {}                                           // at the end of the frame of its destruction
  virtual void on_app_pause(bool paused) { static_cast<void>(paused); }  // app paused / resumed
  virtual void on_app_quit() {}                                          // the app is quitting
  virtual void on_became_visible() {}                                    // a renderer of this object came into view
  virtual void on_became_invisible() {}                                  // ... went out of view
  // Contacts, sent by the physics layer after the physics step that found them to every
  // component of the objects involved: a 2D trigger began to overlap, two solid 2D
  // colliders began to touch, a 3D trigger volume began to overlap.
  virtual void on_trigger_enter_2d(Collider2D& other) { static_cast<void>(other); }
  virtual void on_collision_enter_2d(const Collision2D& collision) { static_cast<void>(collision); }
  virtual void on_trigger_enter(Collider3D& other) { static_cast<void>(other); }

 private:
  friend class SceneObject;
  friend class World;
  friend class Lifecycle;

  SceneObject* object_ = nullptr;   // set before any hook runs
  bool enabled_ = true;             // the flag as set
  bool created_ = false;            // on_create has run
  bool enabled_sent_ = false;       // on_enable sent without a matching on_disable
  bool started_ = false;            // on_first_frame has run
  bool destroying_ = false;         // destroy requested
  std::uint8_t unused_phases_ = 0;  // per-frame hooks found not overridden
};

// A way to make a component of one type without knowing the type at compile time.
struct ComponentFactory {
  std::string_view type_name;              // as registered (for messages)
  std::unique_ptr<Component> (*create)();  // a new, unattached instance
  bool is_transform = false;               // replaces the object's transform when added

  template <class T>
  static ComponentFactory of(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>);
    return {name, [] { return std::unique_ptr<Component>(new T()); }, std::is_base_of_v<Transform, T>};
  }
};

// Runs on a new component after it is attached and before on_create.
using ComponentSetup = std::function<void(Component&)>;

}  // namespace engine
