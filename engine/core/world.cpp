/*
 * Owns all scene objects, groups their root transforms by scene and drives the frame. Destroying
 * only marks and queues; process_destruction later runs the hooks, cuts references and frees, in
 * that order. Scene loads and unloads are queued too, and are applied at once only outside frames,
 * hooks and routines. Inside step both queues are worked off at the end, so pointers to objects
 * destroyed during a frame stay valid until then. Each object stores its index in objects_, which
 * must be kept in step with the array.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/guarded_call.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// This is an index into scenes_. Loops over loadable scenes start at 1, which is what keeps this
// one from being unloaded or found by name.
constexpr SceneId kKeptScene = 0;
// Returned by find_scene for an unknown name; it must be tested before being used as an index.
constexpr SceneId kNoScene = 0xFFFFFFFFu;

// Objects of the tree under root, parents before children.
void collect_tree(SceneObject& root, std::vector<SceneObject*>& out) {
  // Adding the object before its children gives the order free_object relies on when it walks the
  // list backwards.
  out.push_back(&root);
  for (int i = 0; i < root.transform().child_count(); ++i) collect_tree(root.transform().child(i)->object(), out);
}

}  // namespace

void World::wait_until_next_frame(std::chrono::steady_clock::time_point next_frame) {
  if (idle_waiter_) {
    idle_waiter_(next_frame);
  } else {
    std::this_thread::sleep_until(next_frame);
  }
}

World::World() {
  // The order fixes the ids: this entry must get index 0 to match kKeptScene, and "main" gets 1.
  scenes_.push_back({"kept across scene loads", true, {}});
  scenes_.push_back({"main", true, {}});
}

World::~World() {
  // Destruction hooks may make new objects; a few rounds end them too.
  for (int round = 0; round < 8 && !objects_.empty(); ++round) {
    // Covers the kept scene and unloaded ones as well, so their objects also get destruction hooks
    // while the extensions still exist.
    for (Scene& scene : scenes_)
      for (Transform* root : scene.roots) mark_destroying(root->object());
    process_destruction();
  }
  // Objects made in every round: freed without hooks.
  while (!objects_.empty()) free_object(objects_.back()->transform().root().object());
  // Newest first: a later extension may rely on an earlier one.
  while (!extensions_.empty()) extensions_.pop_back();
}

// ---- Objects ----------------------------------------------------------------------------------

SceneObject& World::create_object(std::string name, Transform* parent) {
  // After the last scene was unloaded, new objects bring the active scene back (empty but
  // for them), so that they can be found and a later load replaces them.
  scenes_[active_scene_].loaded = true;
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), active_scene_));
  SceneObject& object = *owned;
  // The slot mirrors the index in objects_, which lets free_object remove an object without
  // searching.
  object.slot_ = objects_.size();
  objects_.push_back(std::move(owned));
  object.attach(std::make_unique<Transform>(), true, {});
  // The object starts as a root even when a parent is given, because set_parent expects to find it
  // in its current sibling list.
  roots_of(object.scene_).push_back(object.transform_);
  // Local values are kept, so the object starts at the parent's origin. If the parent is being
  // destroyed, set_parent refuses and the object remains a root.
  if (parent != nullptr) object.transform_->set_parent(parent, false);
  return object;
}

void World::destroy(SceneObject& object) { mark_destroying(object); }

void World::mark_destroying(SceneObject& object) {
  // Only the top of a marked tree is queued, and a later destroy of a descendant stops here. A
  // child destroyed before its parent is queued ahead of it, so it is freed and detached before
  // the parent's tree is collected for freeing.
  if (object.destroying_) return;
  std::vector<SceneObject*> tree;
  collect_tree(object, tree);
  for (SceneObject* o : tree) {
    o->destroying_ = true;
    for (auto& component : o->components_) component->destroying_ = true;
  }
  destroyed_objects_.push_back(&object);
}

void World::destroy(Component& component) {
  // Hierarchy code calls transform() without a check, so an object must keep its transform for as
  // long as it lives.
  if (&component == &component.object().transform()) {
    log_error("destroy: the transform of \"" + component.name() + "\" cannot be destroyed; destroy the object instead");
    return;
  }
  if (component.destroying_) return;
  component.destroying_ = true;
  destroyed_components_.push_back(&component);
}

std::vector<SceneObject*> World::find_active_objects() const {
  std::vector<SceneObject*> found;
  // Results follow scene id, then root order. The kept scene has id 0 and is marked loaded, so its
  // objects come first.
  for (const Scene& scene : scenes_) {
    if (!scene.loaded) continue;
    for (Transform* root : scene.roots)
      root->object().visit_tree(false, [&](const SceneObject& o) {
        found.push_back(const_cast<SceneObject*>(&o));
        return true;
      });
  }
  return found;
}

SceneObject* World::find(std::string_view name_or_path) const {
  while (name_or_path.starts_with('/')) name_or_path.remove_prefix(1);
  const size_t slash = name_or_path.find('/');
  // A plain name can match an active object at any depth, while a path is anchored: "Panel/Button"
  // requires Panel to be a root.
  if (slash == std::string_view::npos) {
    for (SceneObject* o : find_active_objects())
      if (o->name() == name_or_path) return o;
    return nullptr;
  }
  const std::string_view root_name = name_or_path.substr(0, slash);
  for (const Scene& scene : scenes_) {
    if (!scene.loaded) continue;
    for (Transform* root : scene.roots) {
      if (root->name() != root_name) continue;
      Transform* found = root->find(name_or_path.substr(slash + 1));
      // An inactive match does not end the search; the next root of the same name is tried.
      if (found != nullptr && found->object().active_in_hierarchy()) return &found->object();
    }
  }
  return nullptr;
}

std::vector<SceneObject*> World::find_objects_named(std::string_view name) const {
  std::vector<SceneObject*> found = find_active_objects();
  std::erase_if(found, [&](const SceneObject* o) { return o->name() != name; });
  return found;
}

std::vector<SceneObject*> World::find_objects_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> found = find_active_objects();
  std::erase_if(found, [&](const SceneObject* o) { return o->tag() != tag; });
  return found;
}

// ---- Destruction -----------------------------------------------------------------------------

void World::process_destruction() {
  // Hooks may destroy further objects or components, so passes repeat until both queues stay
  // empty.
  while (!destroyed_objects_.empty() || !destroyed_components_.empty()) {
    // The queues are moved into locals so that requests made by hooks collect for the next pass
    // and do not disturb these loops.
    const std::vector<SceneObject*> objects = std::move(destroyed_objects_);
    const std::vector<Component*> components = std::move(destroyed_components_);
    destroyed_objects_.clear();
    destroyed_components_.clear();

    // Hooks first, while everything is still in place.
    for (Component* component : components)
      if (!component->object().destroying_) lifecycle_.destroy_hooks(*component);
    for (SceneObject* top : objects) {
      std::vector<SceneObject*> tree;
      collect_tree(*top, tree);
      for (SceneObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) lifecycle_.destroy_hooks(*o->components_[i]);
    }

    // Then everything that refers to them lets go.
    routines_.end_routines_of_gone_owners();
    lifecycle_.forget_destroyed();
    std::erase_if(delayed_calls_, [](const DelayedCall& call) {
      const Component* target = call.target.get();
      return target == nullptr || target->destroying_;
    });

    // Then they are freed.
    for (Component* component : components) {
      SceneObject& owner = component->object();
      // Components of a dying owner are freed with it, either below or in the next pass if a hook
      // has only just marked it.
      if (owner.destroying_) continue;
      std::erase_if(owner.components_, [&](const std::unique_ptr<Component>& c) { return c.get() == component; });
    }
    for (SceneObject* top : objects) free_object(*top);
  }
}

void World::free_object(SceneObject& object) {
  // Leaves the sibling list first; otherwise the parent or the scene would keep a pointer to freed
  // memory.
  std::erase(object.transform().sibling_list(), object.transform_);
  object.transform_->parent_ = nullptr;
  std::vector<SceneObject*> tree;
  collect_tree(object, tree);
  // Children first, so that no object outlives its parent.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    // Read anew for each object, since an earlier swap may have moved it.
    const std::size_t slot = (*it)->slot_;
    // Fills the gap with the last object: with five objects and slot 1 leaving, the object in slot
    // 4 moves to 1 and its slot_ becomes 1. The last object needs no swap.
    if (slot != objects_.size() - 1) {
      std::swap(objects_[slot], objects_.back());
      objects_[slot]->slot_ = slot;
    }
    objects_.pop_back();
  }
}

// ---- Scenes --------------------------------------------------------------------------------------

void World::register_scene(std::string name, SceneBuilder builder) {
  // Registering a known name again replaces its builder; the new one is used from the next load
  // on.
  for (auto& [known, existing] : builders_)
    if (known == name) {
      existing = std::move(builder);
      return;
    }
  builders_.emplace_back(std::move(name), std::move(builder));
}

// True means accepted, not loaded. Called from a frame, hook, routine or builder, the load happens
// later; elsewhere it is complete on return.
bool World::load_scene(std::string_view name, LoadSceneMode mode) {
  const bool known = std::any_of(builders_.begin(), builders_.end(), [&](const auto& b) { return b.first == name; });
  if (!known) {
    log_error("load_scene: no scene named \"" + std::string(name) + "\" is registered");
    return false;
  }
  pending_loads_.push_back({std::string(name), mode, false});
  if (can_change_scenes_now()) process_scene_changes();
  return true;
}

bool World::unload_scene(std::string_view name) {
  const SceneId scene = find_scene(name);
  if (scene == kNoScene || scene == kKeptScene || !scenes_[scene].loaded) {
    log_error("unload_scene: \"" + std::string(name) + "\" is not loaded");
    return false;
  }
  // The mode is only a filler here, as an unload entry does not use it.
  pending_loads_.push_back({std::string(name), LoadSceneMode::additive, true});
  if (can_change_scenes_now()) process_scene_changes();
  return true;
}

SceneId World::find_scene(std::string_view name) const {
  // Names of unloaded scenes match too, so callers check loaded themselves. This also lets a
  // reload reuse the old id.
  for (SceneId i = 1; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return i;
  return kNoScene;
}

// Scene changes free objects, so none may happen while a hook or routine belonging to one could
// still be on the call stack.
bool World::can_change_scenes_now() const { return !in_frame_ && !lifecycle_.in_hook() && !routines_.running(); }

void World::process_scene_changes() {
  // A builder that asks for another scene gets it from this loop once it has returned.
  if (changing_scenes_) return;
  changing_scenes_ = true;
  while (!pending_loads_.empty()) {
    // Copied and removed before it is applied, because a builder may append to pending_loads_ and
    // move its elements.
    const PendingLoad change = pending_loads_.front();
    pending_loads_.erase(pending_loads_.begin());
    if (change.unload) {
      const SceneId scene = find_scene(change.name);
      // Checked again because an earlier entry in the queue may have unloaded the scene since the
      // request was accepted.
      if (scene != kNoScene && scenes_[scene].loaded) apply_unload(scene);
    } else {
      apply_load(change.name, change.mode);
    }
  }
  changing_scenes_ = false;
}

void World::apply_unload(SceneId scene) {
  for (Transform* root : scenes_[scene].roots) mark_destroying(root->object());
  // Empties the whole destruction queue, including objects of other scenes that were already
  // waiting.
  process_destruction();
  scenes_[scene].loaded = false;
  if (active_scene_ == scene) {
    // Without a break the highest loaded id wins: if 1 and 3 remain, 3 becomes active. If none
    // remains, active_scene_ keeps its value and create_object revives that scene.
    for (SceneId i = 1; i < scenes_.size(); ++i)
      if (scenes_[i].loaded) active_scene_ = i;
  }
}

void World::apply_load(const std::string& name, LoadSceneMode mode) {
  // Single mode unloads even a scene of the same name, so loading it again rebuilds it from
  // nothing. The kept scene is skipped.
  if (mode == LoadSceneMode::single)
    for (SceneId i = 1; i < scenes_.size(); ++i)
      if (scenes_[i].loaded) apply_unload(i);
  SceneId scene = find_scene(name);
  if (scene == kNoScene) {
    scene = static_cast<SceneId>(scenes_.size());
    scenes_.push_back({name, false, {}});
  }
  // Both must be set before the builder runs, since create_object puts new objects into the active
  // scene. An additive load therefore changes the active scene as well.
  scenes_[scene].loaded = true;
  active_scene_ = scene;
  for (const auto& [known, builder] : builders_)
    if (known == name) {
      const SceneBuilder build = builder;  // the builder may register scenes
      build(*this);
      // Leaving at once matters: the builder may have registered scenes and invalidated this
      // loop's iterators.
      break;
    }
}

const std::string& World::active_scene_name() const { return scenes_[active_scene_].name; }

const std::string& World::scene_name(SceneId scene) const {
  // An id out of range gives the active scene's name.
  return scenes_[scene < scenes_.size() ? scene : active_scene_].name;
}

std::vector<std::string> World::loaded_scene_names() const {
  std::vector<std::string> names;
  for (SceneId i = 1; i < scenes_.size(); ++i)
    if (scenes_[i].loaded) names.push_back(scenes_[i].name);
  return names;
}

void World::keep_across_scene_loads(SceneObject& object) {
  SceneObject& root = object.transform().root().object();
  if (&root != &object)
    log_warning("keep_across_scene_loads: \"" + object.name() + "\" is not a root object; its root \"" + root.name() +
                "\" is kept instead");
  if (root.scene() == kKeptScene) return;
  // The list is looked up by root.scene(), so this must come before set_scene.
  std::erase(roots_of(root.scene()), root.transform_);
  roots_of(kKeptScene).push_back(root.transform_);
  root.set_scene(kKeptScene);
}

// ---- Frame loop ------------------------------------------------------------------------------------

void World::step(double dt_seconds) {
  if (in_frame_) {
    log_error("World::step inside a frame: nested frames are not run");
    return;
  }
  in_frame_ = true;
  // A negative, infinite or NaN step counts as 0; the frame still runs, but time stands still.
  const std::int64_t dt_ns = dt_seconds > 0 && std::isfinite(dt_seconds) ? Time::nanoseconds(dt_seconds) : 0;
  // Times are kept as whole nanoseconds. A step of 0.02 s at time scale 0.5 adds 20,000,000
  // unscaled and 10,000,000 scaled.
  const std::int64_t scaled_ns = Time::nanoseconds(static_cast<double>(dt_ns) * 1e-9 * time_.time_scale_);
  ++time_.frame_count_;
  time_.unscaled_delta_ns_ = dt_ns;
  time_.unscaled_time_ns_ += dt_ns;
  time_.delta_ns_ = scaled_ns;
  time_.time_ns_ += scaled_ns;
  time_.physics_debt_ns_ += scaled_ns;

  run_services(FramePhase::frame_start);
  lifecycle_.first_frames();
  // Runs as many fixed steps as the debt covers and carries the rest over: with a 20 ms step, a
  // debt of 50 ms runs two and leaves 10 ms. At time scale 0 the debt does not grow.
  while (time_.physics_debt_ns_ >= time_.fixed_delta_ns_) {
    time_.physics_debt_ns_ -= time_.fixed_delta_ns_;
    time_.fixed_time_ns_ += time_.fixed_delta_ns_;
    time_.in_physics_step_ = true;
    lifecycle_.run(FrameHook::physics_step);
    run_services(FramePhase::physics_step);
    time_.in_physics_step_ = false;
  }
  lifecycle_.run(FrameHook::frame);
  run_delayed_calls();
  routines_.resume_frame_waits();
  lifecycle_.run(FrameHook::late_frame);
  run_services(FramePhase::render);
  lifecycle_.run(FrameHook::gui);
  run_services(FramePhase::gui_end);
  routines_.resume_end_of_frame();
  // Waits until hooks, services and routines are done with the frame, so none of them sees an
  // object vanish midway.
  process_destruction();
  // in_frame_ is still set here, so a load requested by a builder is only queued, and the loop in
  // process_scene_changes picks it up.
  process_scene_changes();
  lifecycle_.forget_destroyed();
  std::erase_if(services_, [](const auto& s) { return s->id == 0; });
  in_frame_ = false;
}

ServiceId World::add_frame_service(FramePhase phase, std::function<void()> service) {
  const ServiceId id = next_service_id_++;
  // Each service has its own allocation, so the reference held by run_services survives growth of
  // the vector.
  services_.push_back(std::make_unique<Service>(Service{id, phase, std::move(service)}));
  return id;
}

void World::remove_frame_service(ServiceId id) {
  for (auto& service : services_)
    if (service->id == id) service->id = 0;
  if (!in_frame_) std::erase_if(services_, [](const auto& s) { return s->id == 0; });
}

void World::run_services(FramePhase phase) {
  // By index: a service may add services (they run from the next phase on) or remove
  // them (freed at the end of the frame, so the running one stays valid).
  const std::size_t count = services_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Service& service = *services_[i];
    if (service.id != 0 && service.phase == phase) guarded_call(service.run, [] { return "a frame service"; });
  }
}

void World::run_delayed_calls() {
  // Calls scheduled by the methods run here are beyond count and wait for the next frame, even
  // with no delay.
  const std::size_t count = delayed_calls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Due times are compared with scaled time, so a time scale of 0 holds delayed calls back.
    if (delayed_calls_[i].due_ns > time_.time_ns_) continue;
    // Emptying the target first marks the entry as spent for the erase below. The raw pointer
    // stays usable during the call, because destruction waits for the end of the frame.
    Component* target = std::exchange(delayed_calls_[i].target, {}).get();
    if (target == nullptr || target->destroying_) continue;
    // Copied, because the called method may schedule more calls and reallocate delayed_calls_.
    const std::string name = delayed_calls_[i].name;
    CallStatus status = CallStatus::called;
    guarded_call([&] { status = target->call_method(name, {}); },
                 [&] { return "delayed call \"" + name + "\" on \"" + target->name() + "\""; });
    if (status != CallStatus::called)
      log_error("delayed call \"" + name + "\" on \"" + target->name() + "\": no such method without parameters");
  }
  std::erase_if(delayed_calls_, [](const DelayedCall& call) { return !call.target; });
}

RoutineHandle World::start_routine(Routine routine) { return routines_.start({}, std::move(routine)); }

// ---- App events --------------------------------------------------------------------------------------

std::vector<Component*> World::all_components() const {
  std::vector<Component*> components;
  // Collected before any event is sent, so hooks may change the hierarchy without disturbing the
  // traversal.
  for (SceneObject* o : find_active_objects())
    for (const auto& component : o->components_) components.push_back(component.get());
  return components;
}

void World::set_app_paused(bool paused) {
  paused_ = paused;
  lifecycle_.app_pause(all_components(), paused);
}

void World::dispatch_app_quit() {
  if (quit_dispatched_) return;
  // Set before dispatching, so that a quit hook calling this again returns at once.
  quit_dispatched_ = true;
  quit_requested_ = true;
  lifecycle_.app_quit(all_components());
}

void World::send_visibility(Component& component, bool visible) { lifecycle_.visibility(component, visible); }

void World::send_trigger_enter_2d(SceneObject& object, Collider2D& other) {
  // Only the components of object are told; the other side of the contact needs its own call.
  for (Component* component : object.get_components<Component>()) lifecycle_.trigger_enter_2d(*component, other);
}

void World::send_collision_enter_2d(SceneObject& object, const Collision2D& collision) {
  for (Component* component : object.get_components<Component>()) lifecycle_.collision_enter_2d(*component, collision);
}

void World::send_trigger_enter(SceneObject& object, Collider3D& other) {
  for (Component* component : object.get_components<Component>()) lifecycle_.trigger_enter(*component, other);
}

}  // namespace engine
