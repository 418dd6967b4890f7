/*
 * Works out the colour and screen rectangle with which widgets are drawn and hit. World corners
 * have y up while frame rows count downwards, so both rectangle conversions subtract y from the
 * frame's height. A fade advances once per frame, and final_color picks up whatever value it has
 * reached.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/render_target.h"
#include "engine/ui/canvas.h"

namespace engine {

// ---- Canvas renderer --------------------------------------------------------

void CanvasRenderer::set_color(Color colour) {
  color_ = colour;
  // Ends a running fade, which would otherwise overwrite this colour on the next frame.
  fade_left_ = 0;
}

void CanvasRenderer::cross_fade(Color target, float seconds) {
  if (seconds <= 0) {
    set_color(target);
    return;
  }
  // Starting from the colour shown now lets a fade that interrupts another continue without a
  // jump.
  fade_from_ = color_;
  fade_to_ = target;
  fade_length_ = seconds;
  fade_left_ = seconds;
}

void CanvasRenderer::on_frame() {
  if (fade_left_ <= 0) return;
  fade_left_ = std::max(0.0f, fade_left_ - world().time().unscaled_delta_time());
  // The length is above zero here, as cross_fade handles the rest. With 0.2 of 0.5 seconds left,
  // the factor is 0.6.
  color_ = Color::lerp(fade_from_, fade_to_, 1 - fade_left_ / fade_length_);
}

// ---- Drawing ----------------------------------------------------------------

DrawRect DrawContext::frame_rect(const RectTransform& rect) const {
  const auto corners = rect.world_corners();
  float min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
  for (const Vector3& corner : corners) {
    min_x = std::min(min_x, corner.x);
    max_x = std::max(max_x, corner.x);
    min_y = std::min(min_y, corner.y);
    max_y = std::max(max_y, corner.y);
  }
  // The highest corner gives the top edge: in a frame 600 high, corners from y 100 to 150 give y
  // 450 and height 50.
  return DrawRect{min_x, static_cast<float>(frame.height()) - max_y, max_x - min_x, max_y - min_y};
}

DrawQuad DrawContext::frame_quad(const RectTransform& rect) const {
  const auto corners = rect.world_corners();
  const auto height = static_cast<float>(frame.height());
  return DrawQuad{corners[0].x,          height - corners[0].y, corners[1].x,
                  height - corners[1].y, corners[3].x,          height - corners[3].y};
}

bool DrawContext::axis_aligned(const RectTransform& rect) const {
  constexpr float kTolerance = 0.01f;
  const auto c = rect.world_corners();  // bottom-left, top-left, top-right, bottom-right
  // A half turn keeps the edges straight, so the last two tests reject it, along with mirroring.
  return std::fabs(c[0].x - c[1].x) < kTolerance && std::fabs(c[0].y - c[3].y) < kTolerance && c[3].x >= c[0].x &&
         c[1].y >= c[0].y;
}

// ---- Graphic ----------------------------------------------------------------

void Graphic::on_create() {
  // rect_transform() casts without a check and relies on this.
  if (dynamic_cast<RectTransform*>(&transform()) == nullptr) object().add_component<RectTransform>();
  if (get_component<CanvasRenderer>() == nullptr) object().add_component<CanvasRenderer>();
}

Canvas* Graphic::canvas() const { return object().get_component_in_parent<Canvas>(); }

Color Graphic::final_color() const {
  Color colour = color_;
  if (const CanvasRenderer* renderer = canvas_renderer()) colour = colour * renderer->color();
  colour.a *= CanvasGroup::alpha_at(transform());
  return colour;
}

bool Graphic::raycast(Vector2 screen_point) const {
  return RectTransformUtility::rectangle_contains_screen_point(rect_transform(), screen_point);
}

}  // namespace engine
