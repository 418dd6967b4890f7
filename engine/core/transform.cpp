/*
 * Stores each object's placement relative to its parent and derives world placement by walking up
 * the parent links. World setters convert their argument through the parent's inverse and then go
 * through the local setters. Those end in mark_changed, which stamps the transform and its whole
 * subtree. A link is held twice, in parent_ and in the list returned by sibling_list(), so
 * hierarchy code must update both before hooks run. The sibling list of a root belongs to the
 * World and is chosen by the object's scene.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Gives an axis of scale 0 when the parent's scale on it is 0, where a plain division would store
// infinity or NaN. World scale 2 under a parent scale of 4 gives 0.5.
float safe_divide(float value, float by) { return by != 0 ? value / by : 0; }

}  // namespace

// ---- Local values -------------------------------------------------------------------------

void Transform::set_local_position(Vector3 position) {
  local_position_ = position;
  mark_changed();
}

void Transform::set_local_rotation(Quaternion rotation) {
  // Products of rotations drift from unit length through rounding; normalizing on entry keeps the
  // stored value a unit quaternion.
  local_rotation_ = rotation.normalized();
  mark_changed();
}

void Transform::set_local_scale(Vector3 scale) {
  local_scale_ = scale;
  mark_changed();
}

// One counter serves all transforms, so two of them cannot hold equal stamps. The increment comes
// first, which makes 1 the first stamp handed out.
std::uint64_t Transform::next_change_stamp() {
  static std::uint64_t last = 0;  // main thread only
  return ++last;
}

// Walks the subtree parent first, giving each transform its own new stamp. The loop reads
// children_ directly, so an on_local_changed override must not add or remove children of a
// transform being walked.
void Transform::mark_changed() {
  has_changed_ = true;
  change_stamp_ = next_change_stamp();
  on_local_changed();
  for (Transform* child : children_) child->mark_changed();
}

// ---- World values -----------------------------------------------------------------------------

Matrix4x4 Transform::local_to_world_matrix() const {
  // The local matrix stands on the right and so applies first. With a parent at x = 10 and scale
  // 2, a child at local x = 3 lands at 10 + 2 * 3 = 16.
  const Matrix4x4 local = Matrix4x4::trs(local_position_, local_rotation_, local_scale_);
  return parent_ != nullptr ? parent_->local_to_world_matrix() * local : local;
}

Matrix4x4 Transform::world_to_local_matrix() const { return local_to_world_matrix().inverse(); }

Vector3 Transform::position() const {
  // Only the parent's matrix is needed, because a transform's own rotation and scale do not move
  // its origin.
  return parent_ != nullptr ? parent_->local_to_world_matrix().multiply_point3x4(local_position_) : local_position_;
}

void Transform::set_position(Vector3 position) {
  set_local_position(parent_ != nullptr ? parent_->world_to_local_matrix().multiply_point3x4(position) : position);
}

Quaternion Transform::rotation() const {
  return parent_ != nullptr ? parent_->rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(Quaternion rotation) {
  // Solves parent * local = rotation for local, hence the inverse on the left; swapping the
  // factors gives a different rotation.
  set_local_rotation(parent_ != nullptr ? parent_->rotation().inverse() * rotation : rotation);
}

void Transform::set_position_and_rotation(Vector3 position, Quaternion rotation) {
  set_position(position);
  set_rotation(rotation);
}

Vector3 Transform::lossy_scale() const {
  return parent_ != nullptr ? Vector3::scale(parent_->lossy_scale(), local_scale_) : local_scale_;
}

void Transform::set_forward(Vector3 direction) { set_rotation(Quaternion::look_rotation(direction)); }
// The turn starts from the world axis and not from the current pose, so any earlier roll about
// direction is lost.
void Transform::set_up(Vector3 direction) { set_rotation(Quaternion::from_to_rotation(Vector3::up(), direction)); }
void Transform::set_right(Vector3 direction) {
  set_rotation(Quaternion::from_to_rotation(Vector3::right(), direction));
}

// ---- Hierarchy ----------------------------------------------------------------------------------

std::vector<Transform*>& Transform::sibling_list() const {
  // For a root the list depends on the object's current scene, so fetch it before changing parent_
  // or the scene when the old list is wanted.
  return parent_ != nullptr ? parent_->children_ : object().world().roots_of(object().scene());
}

// All refusals come before the first write, so a false result leaves the hierarchy untouched.
// Asking for the current parent succeeds without reordering siblings or calling hooks.
bool Transform::set_parent(Transform* parent, bool keep_world_position) {
  if (parent == parent_) return true;
  // is_child_of counts the transform itself, so this also refuses parent == this. A cycle would
  // make root() and the matrix recursion run forever.
  if (parent != nullptr && parent->is_child_of(*this)) {
    log_error("set_parent: \"" + name() + "\" cannot go under \"" + parent->name() + "\", its own descendant");
    return false;
  }
  // A live object moved under a dying one would be freed with that tree, and a dying one moved
  // elsewhere would appear there until it is freed.
  if (object().is_destroying() || (parent != nullptr && parent->object().is_destroying())) {
    log_error("set_parent: \"" + name() + "\" or its new parent is being destroyed; nothing moved");
    return false;
  }
  if (parent != nullptr && &parent->object().world() != &object().world()) {
    log_error("set_parent: \"" + name() + "\" and \"" + parent->name() + "\" live in different worlds");
    return false;
  }
  // These must be read before the links change, since they are computed through parent_.
  const Vector3 world_position = position();
  const Quaternion world_rotation = rotation();
  const Vector3 world_scale = lossy_scale();

  Transform* old_parent = parent_;
  // Must run while parent_ still names the old parent; afterwards sibling_list() would return the
  // new list and leave a stale entry in the old one.
  std::erase(sibling_list(), this);
  parent_ = parent;
  if (parent != nullptr) {
    // A child adopts its parent's scene. Unparenting keeps the current scene and appends to its
    // roots.
    if (parent->object().scene() != object().scene()) object().set_scene(parent->object().scene());
    parent->children_.push_back(this);
  } else {
    object().world().roots_of(object().scene()).push_back(this);
  }

  if (keep_world_position) {
    // The fields are written directly so that the subtree is stamped once below, not once for each
    // value.
    local_position_ =
        parent != nullptr ? parent->world_to_local_matrix().multiply_point3x4(world_position) : world_position;
    local_rotation_ = (parent != nullptr ? parent->rotation().inverse() * world_rotation : world_rotation).normalized();
    // World scale (2, 2, 2) under a parent of (4, 1, 0) becomes (0.5, 2, 0).
    const Vector3 above = parent != nullptr ? parent->lossy_scale() : Vector3::one();
    local_scale_ = {safe_divide(world_scale.x, above.x), safe_divide(world_scale.y, above.y),
                    safe_divide(world_scale.z, above.z)};
  }
  // Hooks run only now, when both lists and parent_ agree. The moved transform hears first, then
  // the old parent, then the new one.
  mark_changed();
  on_parent_changed();
  if (old_parent != nullptr) old_parent->on_children_changed();
  if (parent != nullptr) parent->on_children_changed();
  object().update_activity();
  return true;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return *t;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= child_count()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "A//B/" equals "A/B", and an empty path returns this transform.
    if (part.empty()) continue;
    const auto& kids = current->children_;
    // Takes the first sibling with that name and does not go back: if a second "A" holds the rest
    // of the path, the search still fails.
    const auto it = std::find_if(kids.begin(), kids.end(), [&](const Transform* c) { return c->name() == part; });
    if (it == kids.end()) return nullptr;
    current = *it;
  }
  return const_cast<Transform*>(current);
}

bool Transform::is_child_of(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::sibling_index() const {
  const auto& siblings = sibling_list();
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::set_sibling_index(int index) {
  auto& siblings = sibling_list();
  // Removing first makes index count positions among the others: in [A, B, C], moving A to 1 gives
  // [B, A, C].
  std::erase(siblings, this);
  const auto clamped = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(clamped), this);
  if (parent_ != nullptr) parent_->on_children_changed();
}

// The size still counts this transform and is one too high; the clamp turns it into the last
// place.
void Transform::set_as_last_sibling() { set_sibling_index(static_cast<int>(sibling_list().size())); }

void Transform::detach_children() {
  while (!children_.empty()) children_.back()->set_parent(nullptr, true);
}

void Transform::take_place_of(Transform& previous) {
  local_position_ = previous.local_position_;
  local_rotation_ = previous.local_rotation_;
  local_scale_ = previous.local_scale_;
  has_changed_ = true;
  // A fresh stamp keeps stamps unique to one transform. The children keep theirs, since their
  // world values do not change.
  change_stamp_ = next_change_stamp();
  parent_ = previous.parent_;
  children_ = std::move(previous.children_);
  previous.children_.clear();
  for (Transform* child : children_) child->parent_ = this;
  auto& siblings = previous.sibling_list();
  // Overwriting the entry in place preserves the sibling index. The list is reached through
  // previous, whose parent link is still intact.
  std::replace(siblings.begin(), siblings.end(), &previous, this);
}

// ---- Movement -----------------------------------------------------------------------------------

void Transform::translate(Vector3 offset, Space relative_to) {
  // The offset is rotated but not scaled, so a length of 1 moves one world unit whatever the
  // object's scale.
  set_position(position() + (relative_to == Space::self ? transform_direction(offset) : offset));
}

void Transform::translate(Vector3 offset, const Transform& relative_to) {
  set_position(position() + relative_to.transform_direction(offset));
}

void Transform::rotate(Vector3 euler_degrees, Space relative_to) {
  const Quaternion turn = Quaternion::euler(euler_degrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world axes.
  if (relative_to == Space::self)
    set_local_rotation(local_rotation_ * turn);
  else
    set_rotation(turn * rotation());
}

void Transform::rotate(Vector3 axis, float degrees, Space relative_to) {
  const Quaternion turn = Quaternion::angle_axis(degrees, axis);
  if (relative_to == Space::self)
    set_local_rotation(local_rotation_ * turn);
  else
    set_rotation(turn * rotation());
}

void Transform::rotate_around(Vector3 point, Vector3 axis, float degrees) {
  const Quaternion turn = Quaternion::angle_axis(degrees, axis);
  // Swings the arm from point to the object. With point x = 1 and position x = 3, half a turn
  // about up gives 1 - 2 = -1.
  set_position(point + turn * (position() - point));
  set_rotation(turn * rotation());
}

void Transform::look_at(Vector3 world_position, Vector3 world_up) {
  const Vector3 direction = world_position - position();
  // At the target's exact position there is no direction to face, so the rotation stays.
  if (direction.sqr_magnitude() == 0) return;
  set_rotation(Quaternion::look_rotation(direction, world_up));
}

void Transform::look_at(const Transform& target, Vector3 world_up) { look_at(target.position(), world_up); }

// ---- Conversions --------------------------------------------------------------------------------

Vector3 Transform::transform_point(Vector3 local_point) const {
  return local_to_world_matrix().multiply_point3x4(local_point);
}
Vector3 Transform::transform_direction(Vector3 local_direction) const { return rotation() * local_direction; }
Vector3 Transform::transform_vector(Vector3 local_vector) const {
  return local_to_world_matrix().multiply_vector(local_vector);
}
Vector3 Transform::inverse_transform_point(Vector3 world_point) const {
  // Builds and inverts the matrix on each call; to convert many points, fetch
  // world_to_local_matrix() once.
  return world_to_local_matrix().multiply_point3x4(world_point);
}
Vector3 Transform::inverse_transform_direction(Vector3 world_direction) const {
  return rotation().inverse() * world_direction;
}
Vector3 Transform::inverse_transform_vector(Vector3 world_vector) const {
  return world_to_local_matrix().multiply_vector(world_vector);
}

}  // namespace engine
