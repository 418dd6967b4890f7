// transform.h — position, rotation and scale in a parent/child hierarchy.
//
//   Space              self (the object's own axes) or world
//   Transform          local and world position, rotation, Euler angles, scale;
//                      parent (keeping world position or not), children, sibling index;
//                      translate, rotate, rotate about a point, look at;
//                      point and direction conversions; change flag
//
// Every scene object has exactly one transform, its first component. Kinds of transform
// derive from it: the interface layer's rectangle transform is a Transform subclass, and
// adding it (SceneObject::add_component<RectTransform>()) replaces the plain one in
// place, keeping parent, children, sibling index and local values (the plain one is
// freed then: keep the object, not its transform, across that add). A subclass learns
// of hierarchy changes through on_parent_changed / on_children_changed / on_local_changed.
//
// World values are computed from the chain of parents on every read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace engine {

enum class Space { self, world };

class Transform : public Component {
 public:
  // ---- Local values (relative to the parent) ----
  Vector3 local_position() const { return local_position_; }
  void set_local_position(Vector3 position);
  Quaternion local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quaternion rotation);
  Vector3 local_euler_angles() const { return local_rotation_.euler_angles(); }
  void set_local_euler_angles(Vector3 degrees) { set_local_rotation(Quaternion::euler(degrees)); }
  Vector3 local_scale() const { return local_scale_; }
  void set_local_scale(Vector3 scale);

  // ---- World values ----
  Vector3 position() const;
  void set_position(Vector3 position);
  Quaternion rotation() const;
  void set_rotation(Quaternion rotation);
  Vector3 euler_angles() const { return rotation().euler_angles(); }
  void set_euler_angles(Vector3 degrees) { set_rotation(Quaternion::euler(degrees)); }
  void set_position_and_rotation(Vector3 position, Quaternion rotation);
  // Product of the scales up the chain (exact without rotated, non-uniform parents).
  Vector3 lossy_scale() const;
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  // Turns the object so that its forward (or up, or right) points along direction.
  void set_forward(Vector3 direction);
  void set_up(Vector3 direction);
  void set_right(Vector3 direction);
  Matrix4x4 local_to_world_matrix() const;
  Matrix4x4 world_to_local_matrix() const;

  // ---- Hierarchy ----
  Transform* parent() const { return parent_; }
  // Re-parents (null: to the scene root). With keep_world_position the world position,
  // rotation and scale stay as they were; otherwise the local values stay. Refuses (logs,
  // returns false) to make an object its own ancestor.
  bool set_parent(Transform* parent, bool keep_world_position = true);
  Transform& root();
  int child_count() const { return static_cast<int>(children_.size()); }
  // Child by index, null when out of range.
  Transform* child(int index) const;
  // Descendant by a path of names separated by '/', e.g. "UpPanel/ConsoleUIBtn".
  Transform* find(std::string_view path) const;
  bool is_child_of(const Transform& ancestor) const;  // true for itself too
  // Position among the siblings (children of the parent, or roots of the scene).
  int sibling_index() const;
  void set_sibling_index(int index);  // clamped to the valid range
  void set_as_first_sibling() { set_sibling_index(0); }
  void set_as_last_sibling();
  void detach_children();

  // ---- Movement ----
  void translate(Vector3 offset, Space relative_to = Space::self);
  // Offset along the axes of another transform.
  void translate(Vector3 offset, const Transform& relative_to);
  void rotate(Vector3 euler_degrees, Space relative_to = Space::self);
  void rotate(Vector3 axis, float degrees, Space relative_to = Space::self);
  // Rotates position and orientation about a world point and world axis.
  void rotate_around(Vector3 point, Vector3 axis, float degrees);
  void look_at(Vector3 world_position, Vector3 world_up = Vector3::up());
  void look_at(const Transform& target, Vector3 world_up = Vector3::up());

  // ---- Conversions between local and world space ----
  Vector3 transform_point(Vector3 local_point) const;          // position, rotation, scale
  Vector3 transform_direction(Vector3 local_direction) const;  // rotation only
  Vector3 transform_vector(Vector3 local_vector) const;        // rotation and scale
  Vector3 inverse_transform_point(Vector3 world_point) const;
  Vector3 inverse_transform_direction(Vector3 world_direction) const;
  Vector3 inverse_transform_vector(Vector3 world_vector) const;

  // ---- Change flag ----
  // Set by every change of this transform or of one above it; cleared by its reader.
  bool has_changed() const { return has_changed_; }
  void set_has_changed(bool changed) { has_changed_ = changed; }
  // Differs after every change of this transform or of one above it, and between any two
  // transforms: a key for caches of world-space values.
  std::uint64_t change_stamp() const { return change_stamp_; }

 protected:
  virtual void on_parent_changed() {}    // after set_parent moved this transform
  virtual void on_children_changed() {}  // a child was added, removed or reordered
  virtual void on_local_changed() {}     // position, rotation or scale changed here or above
  // Used when this transform replaces another one on its object.
  void take_place_of(Transform& previous);

 private:
  friend class SceneObject;
  friend class World;

  void mark_changed();
  static std::uint64_t next_change_stamp();
  std::vector<Transform*>& sibling_list() const;

  Vector3 local_position_;                            // relative to the parent
  Quaternion local_rotation_;                         // unit quaternion
  Vector3 local_scale_{1, 1, 1};                      // per axis
  Transform* parent_ = nullptr;                       // null for a scene root
  std::vector<Transform*> children_;                  // in sibling order
  bool has_changed_ = true;                           // see has_changed()
  std::uint64_t change_stamp_ = next_change_stamp();  // see change_stamp()
};

}  // namespace engine
