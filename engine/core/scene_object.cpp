/*
 * Keeps an object's activity flags, scene id and component list in step with its place in the
 * transform tree. Typed and factory adds both end in attach(), which links the component to the
 * object before setup and the lifecycle see it. The first component attached has to be a
 * transform, because the activity and scene walks dereference transform_ unchecked.
 */
#include "engine/core/scene_object.h"

#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name, SceneId scene)
    : world_(&world), name_(std::move(name)), scene_(scene) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  update_activity();
}

void SceneObject::update_activity() {
  const Transform* parent = transform_->parent();
  // Switching on a child under an inactive parent gives true && false, so nothing changes until
  // the parent's own walk reaches the child.
  const bool now = active_self_ && (parent == nullptr || parent->object().active_in_hierarchy_);
  if (now == active_in_hierarchy_) return;  // then no descendant changes either
  // Stored before the recursion, since each child reads this flag through its parent.
  active_in_hierarchy_ = now;
  world_->lifecycle_.refresh_enabled(*this);
  for (int i = 0; i < transform_->child_count(); ++i)
    if (Transform* child = transform_->child(i)) child->object().update_activity();
}

void SceneObject::set_scene(SceneId scene) {
  scene_ = scene;
  for (int i = 0; i < transform_->child_count(); ++i) transform_->child(i)->object().set_scene(scene);
}

Component* SceneObject::add_component(const ComponentFactory& factory, const ComponentSetup& setup) {
  if (factory.create == nullptr) {
    log_error("add_component on \"" + name_ + "\": the factory for \"" + std::string(factory.type_name) +
              "\" makes nothing");
    return nullptr;
  }
  return attach(factory.create(), factory.is_transform, setup);
}

Component* SceneObject::attach(std::unique_ptr<Component> component, bool is_transform, const ComponentSetup& setup) {
  if (destroying_) {
    log_error("add_component on \"" + name_ + "\", which is being destroyed: nothing added; add it to a live object");
    return nullptr;
  }
  Component* added = component.get();
  added->object_ = this;
  if (is_transform) {
    auto* transform = static_cast<Transform*>(added);
    if (transform_ == nullptr) {  // the plain transform every object starts with; it has no hooks
      components_.insert(components_.begin(), std::move(component));
      transform_ = transform;
      return added;
    }
    if (typeid(*transform_) != typeid(Transform)) {
      // The existing transform wins, and the newly made one is freed on return.
      if (typeid(*transform_) == typeid(*transform)) return transform_;
      log_error("add_component on \"" + name_ + "\": it already has a transform of another kind; that one is kept");
      return nullptr;
    }
    // The old transform must still be alive here: the assignment to components_[0] destroys it,
    // and transform_ dangles until it is set just after.
    transform->take_place_of(*transform_);
    components_[0] = std::move(component);
    transform_ = transform;
    if (setup) setup(*added);
    world_->lifecycle_.created(*added);
    return added;
  }
  components_.push_back(std::move(component));
  if (setup) setup(*added);
  world_->lifecycle_.created(*added);
  return added;
}

int SceneObject::send_message(std::string_view name, const MessageValue& argument, SendMessageOptions options) {
  int called = 0;
  bool misfit = false;
  // By index: a called method may add components.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // Refers to the component itself, not the vector's element, so it survives a reallocation when
    // the called method adds components. Those additions are visited too, as the size is read on
    // each pass.
    Component& target = *components_[i];
    if (target.is_destroying()) continue;
    switch (target.call_method(name, argument)) {
      case CallStatus::called:
        ++called;
        break;
      case CallStatus::wrong_argument:
        misfit = true;
        log_error("send-message \"" + std::string(name) + "\" to \"" + name_ +
                  "\": a component's method does not take that argument");
        break;
      case CallStatus::no_method:
        break;
    }
  }
  // A wrong argument was already logged in the loop, so it doesn't also count as a missing
  // receiver.
  if (called == 0 && !misfit && options == SendMessageOptions::require_receiver)
    log_error("send-message \"" + std::string(name) + "\": no component of \"" + name_ + "\" has this method");
  return called;
}

}  // namespace engine
