// canvas.h — canvases, the canvas scaler and canvas groups.
//
//   Canvas        a screen-space surface that widgets below it draw on; root canvases
//                 cover the screen and are drawn in sorting order
//   CanvasScaler  the canvas's scale factor: constant, or from a reference resolution
//                 matched to the screen's width and/or height
//   CanvasGroup   alpha, interactable and blocks-ray-casts for a whole subtree,
//                 multiplied down the hierarchy unless a group ignores its parents
//
// A root canvas sizes its rectangle transform to the screen divided by its scale
// factor and scales it back up, so one canvas unit is scale-factor pixels on screen.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class TypeRegistry;

// ---- Canvas -----------------------------------------------------------------

class Canvas : public Component {
 public:
  int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int order) { sorting_order_ = order; }
  // Pixels per canvas unit: the scaler's at the last fit when the canvas has one.
  float scale_factor() const { return scale_factor_; }
  void set_scale_factor(float factor) { scale_factor_ = factor; }
  // A canvas with no canvas above it.
  bool is_root_canvas() const;
  Canvas& root_canvas();
  RectTransform& rect_transform() const;

  // Root canvases: fits the rectangle to a screen of this size, then lays out the tree.
  void fit_to_screen(int screen_width, int screen_height);

 protected:
  void on_create() override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  int sorting_order_ = 0;      // higher draws later, on top
  float scale_factor_ = 1.0f;  // canvas units to pixels without a scaler
};

// ---- Canvas scaler ----------------------------------------------------------

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { constant_pixel_size, scale_with_screen_size };
  enum class ScreenMatchMode { match_width_or_height, expand, shrink };

  ScaleMode ui_scale_mode = ScaleMode::constant_pixel_size;
  float scale_factor = 1.0f;               // constant_pixel_size
  Vector2 reference_resolution{800, 600};  // scale_with_screen_size
  ScreenMatchMode screen_match_mode = ScreenMatchMode::match_width_or_height;
  float match_width_or_height = 0.0f;  // 0 width, 1 height, between: blend

  // Pixels per canvas unit on a screen of this size.
  float scale_for(int screen_width, int screen_height) const;
};

// ---- Canvas group -----------------------------------------------------------

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;                 // multiplies the alpha of everything below
  bool interactable = true;           // selectables below react to input
  bool blocks_raycasts = true;        // widgets below can be hit by the pointer
  bool ignore_parent_groups = false;  // groups above this one do not apply below it

  // The combined effect of the enabled groups on an object and its ancestors.
  static float alpha_at(const Transform& transform);
  static bool raycasts_pass(const Transform& transform);
  static bool interactable_at(const Transform& transform);
};

}  // namespace engine
