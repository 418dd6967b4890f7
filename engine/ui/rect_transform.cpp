#include "engine/ui/rect_transform.h"

#include "engine/core/scene_object.h"

namespace engine {

void RectTransform::set_anchor_min(Vector2 value) {
  anchor_min_ = value;
  apply_layout_tree();
}

void RectTransform::set_anchor_max(Vector2 value) {
  anchor_max_ = value;
  apply_layout_tree();
}

void RectTransform::set_pivot(Vector2 value) {
  pivot_ = value;
  apply_layout_tree();
}

void RectTransform::set_anchored_position(Vector2 value) {
  anchored_position_ = value;
  apply_layout();
}

void RectTransform::set_size_delta(Vector2 value) {
  size_delta_ = value;
  apply_layout_tree();
}

void RectTransform::set_layout(Vector2 anchor_min, Vector2 anchor_max, Vector2 pivot, Vector2 anchored_position,
                               Vector2 size_delta) {
  anchor_min_ = anchor_min;
  anchor_max_ = anchor_max;
  pivot_ = pivot;
  anchored_position_ = anchored_position;
  size_delta_ = size_delta;
  apply_layout_tree();
}

Rect RectTransform::parent_rect() const {
  const auto* parent_rect = dynamic_cast<const RectTransform*>(parent());
  return parent_rect != nullptr ? parent_rect->rect() : Rect{};
}

Rect RectTransform::rect() const {
  const Rect outer = parent_rect();
  const float width = outer.width * (anchor_max_.x - anchor_min_.x) + size_delta_.x;
  const float height = outer.height * (anchor_max_.y - anchor_min_.y) + size_delta_.y;
  return Rect{-pivot_.x * width, -pivot_.y * height, width, height};
}

std::array<Vector3, 4> RectTransform::world_corners() const {
  const Rect r = rect();
  return {transform_point({r.x, r.y, 0}), transform_point({r.x, r.y + r.height, 0}),
          transform_point({r.x + r.width, r.y + r.height, 0}), transform_point({r.x + r.width, r.y, 0})};
}

Vector2 RectTransform::anchor_reference() const {
  // The point of the anchor span that the pivot sits over, in the parent's space.
  const Rect outer = parent_rect();
  const float x = anchor_min_.x + (anchor_max_.x - anchor_min_.x) * pivot_.x;
  const float y = anchor_min_.y + (anchor_max_.y - anchor_min_.y) * pivot_.y;
  return {outer.x + outer.width * x, outer.y + outer.height * y};
}

void RectTransform::apply_layout() {
  const Vector2 reference = anchor_reference();
  const Vector3 current = local_position();
  applied_local_ = Vector3{reference.x + anchored_position_.x, reference.y + anchored_position_.y, current.z};
  applying_ = true;
  set_local_position(applied_local_);
  applying_ = false;
}

void RectTransform::apply_layout_tree() {
  apply_layout();
  for (int i = 0; i < child_count(); ++i) {
    if (auto* child_rect = dynamic_cast<RectTransform*>(child(i))) child_rect->apply_layout_tree();
  }
}

void RectTransform::derive_anchored() {
  applied_local_ = local_position();
  const Vector2 reference = anchor_reference();
  anchored_position_ = Vector2{applied_local_.x - reference.x, applied_local_.y - reference.y};
}

// The layout values (defaults, or editor data set before creation) place the rectangle.
void RectTransform::on_create() { apply_layout_tree(); }

// Re-parenting has set the local position (kept in the world or not): follow it.
void RectTransform::on_parent_changed() { derive_anchored(); }

void RectTransform::on_local_changed() {
  // Changes from above leave the local position as the layout set it; only a direct
  // write of the local position moves the anchored position.
  if (applying_) return;
  const Vector3 current = local_position();
  if (current.x == applied_local_.x && current.y == applied_local_.y) return;
  derive_anchored();
}

namespace RectTransformUtility {

bool rectangle_contains_screen_point(const RectTransform& rect, Vector2 screen_point) {
  const Vector3 local = rect.inverse_transform_point({screen_point.x, screen_point.y, 0});
  const Rect r = rect.rect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

Vector3 screen_point_to_world_point_in_rectangle(const RectTransform& rect, Vector2 screen_point) {
  // Screen-space canvases face the viewer: the point keeps x and y and takes the plane's depth.
  return Vector3{screen_point.x, screen_point.y, rect.position().z};
}

}  // namespace RectTransformUtility

}  // namespace engine
