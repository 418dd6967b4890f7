// rect_transform.h — the interface layer's transform: a rectangle placed by anchors.
//
//   RectTransform   anchors (min, max) in the parent's rectangle, pivot, anchored
//                   position, size delta; the computed rectangle and world corners
//   RectTransformUtility  screen points against rectangles of screen-space canvases
//
// Units are canvas units; a root canvas maps them to screen pixels (y up, origin at
// the bottom-left corner), so world corners of any widget are screen coordinates.
// The anchored position is the kept value (also when a rectangle transform replaces a
// plain one or comes from editor data): when the parent's rectangle changes size,
// the local position is recomputed from it, as anchoring requires. Setting the local
// position directly updates the anchored position to match.
#pragma once

#include <array>

#include "engine/core/geometry.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"

namespace engine {

class TypeRegistry;

class RectTransform : public Transform {
 public:
  // ---- Layout values ----
  Vector2 anchor_min() const { return anchor_min_; }
  void set_anchor_min(Vector2 value);
  Vector2 anchor_max() const { return anchor_max_; }
  void set_anchor_max(Vector2 value);
  Vector2 pivot() const { return pivot_; }
  void set_pivot(Vector2 value);
  // Pivot's offset from the anchor reference point.
  Vector2 anchored_position() const { return anchored_position_; }
  void set_anchored_position(Vector2 value);
  // Size beyond the anchors' span (the size itself when both anchors coincide).
  Vector2 size_delta() const { return size_delta_; }
  void set_size_delta(Vector2 value);
  // Sets both anchors, pivot, position and size in one go.
  void set_layout(Vector2 anchor_min, Vector2 anchor_max, Vector2 pivot, Vector2 anchored_position, Vector2 size_delta);

  // ---- Computed rectangle ----
  // In this transform's own space, relative to the pivot.
  Rect rect() const;
  // The parent's rectangle, or an empty one at the origin for a root.
  Rect parent_rect() const;
  // Bottom-left, top-left, top-right, bottom-right, in world space.
  std::array<Vector3, 4> world_corners() const;
  // Recomputes local positions from anchored positions here and below (after the
  // parent's rectangle changed, for example when the screen is resized).
  void apply_layout_tree();

 protected:
  void on_create() override;
  void on_parent_changed() override;
  void on_local_changed() override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  Vector2 anchor_reference() const;
  void apply_layout();
  void derive_anchored();

  Vector2 anchor_min_{0.5f, 0.5f};
  Vector2 anchor_max_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchored_position_;
  Vector2 size_delta_{100, 100};
  Vector3 applied_local_;  // local position the layout last set
  bool applying_ = false;  // inside apply_layout
};

// ---- Screen points ----------------------------------------------------------

namespace RectTransformUtility {

// Whether a screen point (pixels, y up) lies in the rectangle (edges included).
bool rectangle_contains_screen_point(const RectTransform& rect, Vector2 screen_point);
// The world point under a screen point on the rectangle's plane.
Vector3 screen_point_to_world_point_in_rectangle(const RectTransform& rect, Vector2 screen_point);

}  // namespace RectTransformUtility

}  // namespace engine
