/*
 * Works out how large a canvas unit is on screen and how canvas groups combine down the hierarchy.
 * Fitting a canvas asks an enabled scaler for the factor, stores it, then sizes the rectangle in
 * canvas units and scales it back up to cover the screen. The group queries share one upward walk
 * over a transform and its ancestors and compute their answer on each call, so nothing has to be
 * refreshed when a group changes.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine {

// ---- Canvas -----------------------------------------------------------------

void Canvas::on_create() {
  // rect_transform() casts without a check and relies on this having put a rectangle transform on
  // the object.
  if (dynamic_cast<RectTransform*>(&transform()) == nullptr) object().add_component<RectTransform>();
}

RectTransform& Canvas::rect_transform() const { return static_cast<RectTransform&>(transform()); }

bool Canvas::is_root_canvas() const {
  const Transform* parent = transform().parent();
  return parent == nullptr || parent->object().get_component_in_parent<Canvas>() == nullptr;
}

Canvas& Canvas::root_canvas() {
  Canvas* root = this;
  // The walk goes on to the top instead of stopping at the first canvas, so the last one found is
  // the outermost. A canvas with none above it returns itself.
  for (Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
    if (auto* canvas = t->object().get_component<Canvas>()) root = canvas;
  }
  return *root;
}

void Canvas::fit_to_screen(int screen_width, int screen_height) {
  float factor = scale_factor_;
  if (const auto* scaler = get_component<CanvasScaler>(); scaler != nullptr && scaler->enabled()) {
    factor = scaler->scale_for(screen_width, screen_height);
  }
  // The factor divides the screen size below, so a zero or negative one is raised to a small
  // positive value.
  factor = std::max(factor, 1e-4f);
  scale_factor_ = factor;
  RectTransform& rect = rect_transform();
  const auto width = static_cast<float>(screen_width), height = static_cast<float>(screen_height);
  rect.set_local_scale({factor, factor, 1});
  // On a 1600 x 1200 screen with factor 2, the rectangle is 800 x 600 units, scaled by 2 and
  // placed at (800, 600), the middle of the screen.
  rect.set_layout({0, 0}, {0, 0}, {0.5f, 0.5f}, {width / 2, height / 2}, {width / factor, height / factor});
}

// ---- Canvas scaler ----------------------------------------------------------

float CanvasScaler::scale_for(int screen_width, int screen_height) const {
  if (ui_scale_mode == ScaleMode::constant_pixel_size) return scale_factor;
  // Keeps zero and negative values out of the divisions and logarithms below.
  if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen_width <= 0 || screen_height <= 0) {
    return 1.0f;
  }
  const float width_ratio = static_cast<float>(screen_width) / reference_resolution.x;
  const float height_ratio = static_cast<float>(screen_height) / reference_resolution.y;
  // A 1600 x 600 screen against 800 x 600 has ratios 2 and 1: expand takes 1, shrink takes 2, and
  // an even match blends them to about 1.41.
  switch (screen_match_mode) {
    case ScreenMatchMode::expand:
      return std::min(width_ratio, height_ratio);
    case ScreenMatchMode::shrink:
      return std::max(width_ratio, height_ratio);
    case ScreenMatchMode::match_width_or_height:
      break;
  }
  // Blend in log space, so halfway between a 2x and a 0.5x ratio is 1x.
  const float match = std::clamp(match_width_or_height, 0.0f, 1.0f);
  const float log_scale = std::log2(width_ratio) * (1 - match) + std::log2(height_ratio) * match;
  return std::exp2(log_scale);
}

// ---- Canvas group -----------------------------------------------------------

namespace {

// Calls visit(group) for each enabled group from the object up, stopping after a group
// that ignores its parents.
template <class Visit>
void walk_groups(const Transform& transform, Visit&& visit) {
  for (const Transform* t = &transform; t != nullptr; t = t->parent()) {
    for (CanvasGroup* group : t->object().get_components<CanvasGroup>()) {
      if (!group->enabled()) continue;
      visit(*group);
      // Leaves at once, so later groups on the same object are skipped as well as those on its
      // ancestors.
      if (group->ignore_parent_groups) return;
    }
  }
}

}  // namespace

float CanvasGroup::alpha_at(const Transform& transform) {
  float alpha = 1.0f;
  // Nested groups multiply: 0.5 inside 0.5 gives 0.25. With no groups the result stays 1.
  walk_groups(transform, [&](const CanvasGroup& group) { alpha *= group.alpha; });
  return alpha;
}

bool CanvasGroup::raycasts_pass(const Transform& transform) {
  bool pass = true;
  walk_groups(transform, [&](const CanvasGroup& group) { pass = pass && group.blocks_raycasts; });
  return pass;
}

bool CanvasGroup::interactable_at(const Transform& transform) {
  bool interactable = true;
  walk_groups(transform, [&](const CanvasGroup& group) { interactable = interactable && group.interactable; });
  return interactable;
}

}  // namespace engine
