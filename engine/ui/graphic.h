// graphic.h — the base of every drawn widget, and what drawing needs to know.
//
//   CanvasRenderer  per-object colour multiplier that transitions cross-fade
//   DrawContext     the frame being drawn and the screen's height (for y flips)
//   Graphic         colour, ray-cast target flag, its rectangle on screen; draws itself
//
// Adding a graphic adds a rectangle transform and a canvas renderer to its object when
// they are missing. A graphic draws only under a canvas; its final colour is its own
// colour times the renderer's times the alpha of the canvas groups above it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/render/painter.h"
#include "engine/render/pixel_image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class TypeRegistry;

// ---- Canvas renderer --------------------------------------------------------

class CanvasRenderer : public Component {
 public:
  Color color() const { return color_; }
  void set_color(Color colour);
  float alpha() const { return color_.a; }
  void set_alpha(float alpha) { color_.a = alpha; }
  // Moves the colour to `target` over `seconds` of unscaled time (at once for 0).
  void cross_fade(Color target, float seconds);
  bool fading() const { return fade_left_ > 0; }

 protected:
  void on_frame() override;

 private:
  Color color_ = Color::white();  // current multiplier
  Color fade_from_;               // colour when the fade began
  Color fade_to_;                 // colour it ends at
  float fade_length_ = 0;         // seconds
  float fade_left_ = 0;           // seconds still to go; 0 when not fading
};

// ---- Drawing ----------------------------------------------------------------

struct DrawContext {
  PixelImage& frame;       // where to draw
  float canvas_scale = 1;  // pixels per canvas unit of the canvas being drawn

  // A rectangle's screen-space bounds as a frame rectangle (y downwards).
  DrawRect frame_rect(const RectTransform& rect) const;
  // Its corners in frame pixels, for rectangles that are rotated or mirrored.
  DrawQuad frame_quad(const RectTransform& rect) const;
  // Not rotated, sheared or mirrored: frame_rect covers exactly the rectangle.
  bool axis_aligned(const RectTransform& rect) const;
};

// ---- Graphic ----------------------------------------------------------------

class Graphic : public Component {
 public:
  Color color() const { return color_; }
  virtual void set_color(Color colour) { color_ = colour; }
  bool raycast_target() const { return raycast_target_; }
  void set_raycast_target(bool value) { raycast_target_ = value; }

  RectTransform& rect_transform() const { return static_cast<RectTransform&>(transform()); }
  CanvasRenderer* canvas_renderer() const { return get_component<CanvasRenderer>(); }
  // The nearest canvas at or above this object; null when there is none.
  Canvas* canvas() const;

  // Its own colour times the renderer's, with the canvas groups' alpha.
  Color final_color() const;
  // Whether the pointer at a screen point (pixels, y up) hits this graphic.
  virtual bool raycast(Vector2 screen_point) const;
  virtual void draw(DrawContext& context) const = 0;

 protected:
  void on_create() override;

 private:
  friend void register_ui_types(TypeRegistry& types);

  Color color_ = Color::white();  // tint
  bool raycast_target_ = true;    // takes part in pointer ray casts
};

}  // namespace engine
