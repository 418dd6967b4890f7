// world.h — the scene graph, scenes and the frame loop of one running game.
//
//   World                owns every scene object; runs one frame per step(dt)
//     objects            create_object, destroy, find by name or path, find active objects
//     scenes             register_scene, load_scene (single / additive), unload_scene,
//                        keep_across_scene_loads
//     frame              step(dt) (the virtual clock; FrameLoop drives it with a real one),
//                        time(), frame services, routines, the wait between frames
//     app events         pause / resume, quit request and quit hook, visibility, contacts
//     host               what runs the world (the app); components reach their platform through it
//     extensions         per-world state of the layers above (2D physics, audio mixer)
//     CreationBatch      delays creation hooks until a whole object tree is built
//   FramePhase           where a frame service runs
//   WorldExtension       base of that per-world state
//
// Order of everything inside a frame: lifecycle.h. All of it runs on the thread that
// calls step().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/lifecycle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

// ---- Frame services ---------------------------------------------------------------------

enum class FramePhase {
  frame_start,   // before any component hook of the frame (web request pumping)
  physics_step,  // inside every fixed physics step, after on_physics_step (simulation)
  render,        // after on_late_frame, before on_gui (drawing, visibility hooks)
  gui_end,       // after on_gui, before end-of-frame routines
};

using ServiceId = std::uint32_t;

// What runs a world: the app (engine/app) derives from it and names itself as the world's host.
class WorldHost {
 public:
  virtual ~WorldHost() = default;
};

enum class LoadSceneMode { single, additive };

// Per-world state of a layer above the core, owned by the world and freed after its
// objects (whose destruction hooks may still use it).
class WorldExtension {
 public:
  virtual ~WorldExtension() = default;
};

class World {
 public:
  using SceneBuilder = std::function<void(World&)>;

  World();
  // Destroys every object (on_disable, on_destroy) and ends every routine.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- Objects ----
  // A new active object at the root of the active scene, or under parent (local values
  // zero). Returns a reference owned by the world.
  SceneObject& create_object(std::string name = "New Object", Transform* parent = nullptr);
  // Marks for destruction at the end of the frame (step 11); children go with the object.
  // Destroying an object's transform is refused with an error.
  void destroy(SceneObject& object);
  void destroy(Component& component);
  // Objects active in the hierarchy, scene by scene, depth first.
  std::vector<SceneObject*> find_active_objects() const;
  // An active object by name, or by path from a root ("MainCanvas/UpPanel/ConsoleUIBtn").
  SceneObject* find(std::string_view name_or_path) const;
  std::vector<SceneObject*> find_objects_named(std::string_view name) const;
  std::vector<SceneObject*> find_objects_with_tag(std::string_view tag) const;
  // Components of type T on active objects (enabled or not).
  template <class T>
  std::vector<T*> find_objects_of_type() const {
    std::vector<T*> found;
    for (SceneObject* o : find_active_objects())
      for (T* c : o->get_components<T>()) found.push_back(c);
    return found;
  }
  std::size_t object_count() const { return objects_.size(); }

  // ---- Creation batches ----
  // While a batch is open, add_component defers on_create / on_enable until the batch
  // closes; then they run in add order. Used to build prefab copies whose fields refer
  // to each other.
  class CreationBatch {
   public:
    explicit CreationBatch(World& world) : world_(world) { world_.lifecycle_.begin_batch(); }
    ~CreationBatch() { world_.lifecycle_.end_batch(); }
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    World& world_;
  };

  // ---- Scenes ----
  // A scene is a name and a builder that creates its objects.
  void register_scene(std::string name, SceneBuilder builder);
  // Single: destroys every object not kept across loads, then builds the scene. Inside a
  // frame, or asked for by a hook or a routine (whose objects are still in use), it takes
  // effect at the end of the current or next frame; otherwise at once, after the scene
  // being built when a builder asks. False (and an error) for an unknown name.
  bool load_scene(std::string_view name, LoadSceneMode mode = LoadSceneMode::single);
  // Destroys the objects of a loaded scene. False when it is not loaded. When it was the
  // last one, it stays the active scene and counts as loaded again once an object is made.
  bool unload_scene(std::string_view name);
  const std::string& active_scene_name() const;
  std::vector<std::string> loaded_scene_names() const;
  const std::string& scene_name(SceneId scene) const;
  // Moves a root object (the root of the given one, with a warning) into the scene
  // that no load unloads.
  void keep_across_scene_loads(SceneObject& object);

  // ---- Frame loop ----
  // Runs exactly one frame whose unscaled length is dt seconds (negative, infinite and NaN
  // count as 0).
  void step(double dt_seconds);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  bool in_frame() const { return in_frame_; }

  // Runs service once per frame at its phase, in the order added. The id removes it;
  // removal inside a frame takes effect at once.
  ServiceId add_frame_service(FramePhase phase, std::function<void()> service);
  void remove_frame_service(ServiceId id);

  // What FrameLoop does with the time left before the next frame: sleep, unless a service
  // that can use that time (the web client, reading what arrives) set a waiter, which must
  // return by the given time. An empty waiter restores the sleep.
  using IdleWaiter = std::function<void(std::chrono::steady_clock::time_point next_frame)>;
  void set_idle_waiter(IdleWaiter waiter) { idle_waiter_ = std::move(waiter); }
  void wait_until_next_frame(std::chrono::steady_clock::time_point next_frame);

  // Routines of the world itself (owned by no component); see Component::start_routine.
  RoutineHandle start_routine(Routine routine);
  RoutineScheduler& routines() { return routines_; }

  // ---- Extensions ----
  // The world's T, made with T(World&) on first use. T derives from WorldExtension.
  template <class T>
  T& extension() {
    if (T* found = find_extension<T>()) return *found;
    extensions_.push_back({&extension_key<T>, std::make_unique<T>(*this)});
    return static_cast<T&>(*extensions_.back().state);
  }
  // The world's T when one was made, else null.
  template <class T>
  T* find_extension() const {
    for (const auto& e : extensions_)
      if (e.key == &extension_key<T>) return static_cast<T*>(e.state.get());
    return nullptr;
  }

  // ---- App events ----
  // Sends on_app_pause(paused) to every enabled component on an active object.
  void set_app_paused(bool paused);
  bool app_paused() const { return paused_; }
  // Asks the loop to stop after the current frame.
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }
  // Sends on_app_quit to every component, once per world.
  void dispatch_app_quit();
  // Called by renderers when an object's renderer comes into or goes out of view.
  void send_visibility(Component& component, bool visible);
  // Called by the physics layer after a physics step: the contact hook on every component
  // of `object` (also disabled ones, as with visibility).
  void send_trigger_enter_2d(SceneObject& object, Collider2D& other);
  void send_collision_enter_2d(SceneObject& object, const Collision2D& collision);
  void send_trigger_enter(SceneObject& object, Collider3D& other);

  // ---- Host ----
  // Null for a world that runs on its own (tests of the scene graph).
  WorldHost* host() const { return host_; }
  void set_host(WorldHost* host) { host_ = host; }

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend class Lifecycle;

  struct Scene {
    std::string name;  // as registered
    bool loaded = false;
    std::vector<Transform*> roots;  // in sibling order
  };
  struct Service {
    ServiceId id;               // 0 once removed
    FramePhase phase;           // when it runs
    std::function<void()> run;  // the service
  };
  struct DelayedCall {
    Handle<Component> target;  // empty once run or cancelled
    std::string name;          // method to call
    std::int64_t due_ns;       // scaled time it is due
  };
  struct Extension {
    const void* key;                        // &extension_key<T>: one address per type
    std::unique_ptr<WorldExtension> state;  // the T
  };
  template <class T>
  static constexpr char extension_key = 0;
  struct PendingLoad {
    std::string name;    // scene
    LoadSceneMode mode;  // for loads
    bool unload;         // an unload instead of a load
  };

  void run_services(FramePhase phase);
  void run_delayed_calls();
  void process_destruction();
  void process_scene_changes();
  bool can_change_scenes_now() const;
  void apply_load(const std::string& name, LoadSceneMode mode);
  void apply_unload(SceneId scene);
  void mark_destroying(SceneObject& object);
  void free_object(SceneObject& object);
  SceneId find_scene(std::string_view name) const;
  std::vector<Component*> all_components() const;  // on active objects
  std::vector<Transform*>& roots_of(SceneId scene) { return scenes_[scene].roots; }

  Time time_;                                                   // the clock readings
  Lifecycle lifecycle_;                                         // hook calls and per-frame lists
  RoutineScheduler routines_{time_};                            // every routine of this world
  std::vector<std::unique_ptr<SceneObject>> objects_;           // all objects, unordered
  std::vector<Scene> scenes_;                                   // [0] survives loads, [1] the first scene
  std::vector<std::pair<std::string, SceneBuilder>> builders_;  // registered scenes
  SceneId active_scene_ = 1;                                    // where new objects go
  std::vector<std::unique_ptr<Service>> services_;              // stable while one runs and adds others
  ServiceId next_service_id_ = 1;
  IdleWaiter idle_waiter_;
  std::vector<DelayedCall> delayed_calls_;        // in the order made
  std::vector<SceneObject*> destroyed_objects_;   // tops of trees destroyed this frame
  std::vector<Component*> destroyed_components_;  // single components destroyed this frame
  std::vector<PendingLoad> pending_loads_;        // applied at the end of the frame
  std::vector<Extension> extensions_;             // freed after the objects
  bool in_frame_ = false;                         // inside step()
  bool changing_scenes_ = false;                  // inside process_scene_changes()
  bool paused_ = false;                           // app paused
  bool quit_requested_ = false;                   // the loop stops after this frame
  bool quit_dispatched_ = false;                  // on_app_quit sent
  WorldHost* host_ = nullptr;                     // the app that runs this world
};

}  // namespace engine
