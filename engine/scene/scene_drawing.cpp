/*
 * Draws each enabled camera's view into the frame, one after another, and returns the total number
 * of draw calls made to renderers. For each camera it works out the viewport, clears it if asked,
 * gathers the renderers whose layer and bounds pass, sorts them and draws them. The culling is
 * done afresh here and does not read the registry's visibility flags, so a renderer seen by two
 * cameras counts twice.
 */
#include "engine/scene/scene_drawing.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/camera.h"
#include "engine/scene/renderer.h"

namespace engine {

int draw_cameras(World& world, PixelImage& frame) {
  SceneRegistry* registry = SceneRegistry::find(world);
  if (registry == nullptr) return 0;
  int drawn = 0;
  const auto frame_height = static_cast<float>(frame.height());
  for (Camera* camera : Camera::all_enabled(world)) {
    const Rect pixels = camera->pixel_rect();
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || !(pixels.width > 0) || !(pixels.height > 0) ||
        !std::isfinite(pixels.width) || !std::isfinite(pixels.height))
      continue;  // nothing to draw into
    // The camera's viewport counts from the bottom, the frame's rows from the top.
    const DrawRect viewport{pixels.x, frame_height - pixels.y - pixels.height, pixels.width, pixels.height};
    if (camera->clear_mode == ClearMode::solid_color) {
      Color clear = camera->background_color;
      // The background's own alpha is overridden, so the clear is opaque.
      clear.a = 1;
      fill_rect(frame, viewport, to_rgba8(clear));
    }
    const WorldView view{frame, camera->world_to_clip_matrix(), viewport, camera->transform().right(),
                         camera->transform().up()};
    const auto planes = calculate_frustum_planes(view.world_to_clip);
    // The clear has already happened here, so a camera with unusable planes still leaves a cleared
    // viewport.
    if (!finite_planes(planes)) continue;
    const Vector3 eye = camera->transform().position();
    std::vector<std::pair<float, Renderer*>> seen;
    for (Renderer* renderer : registry->renderers()) {
      if (!camera->sees_layer(renderer->object().layer())) continue;
      const Bounds box = renderer->bounds();
      if (!finite_bounds(box) || !test_planes_aabb(planes, box)) continue;
      seen.emplace_back((box.center - eye).sqr_magnitude(), renderer);
    }
    // Squared distances are enough for ordering. With equal sorting orders, a renderer at 9 is
    // drawn before one at 4; full ties keep registry order.
    std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
      if (a.second->sorting_order != b.second->sorting_order) return a.second->sorting_order < b.second->sorting_order;
      return a.first > b.first;
    });
    for (const auto& [distance, renderer] : seen) {
      renderer->draw(view);
      ++drawn;
    }
  }
  return drawn;
}

}  // namespace engine
