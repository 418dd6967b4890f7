/*
 * Draws sprites and textures, or a plain tinted rectangle when there is none. Both draw methods
 * compute a tint and a source area in picture pixels, then branch on whether the widget is
 * upright. A turned or mirrored one is mapped onto its three projected corners; an upright one
 * uses a frame rectangle, which Image may first letterbox and then cut down for a partial fill.
 */
#include "engine/ui/image.h"

#include <algorithm>

namespace engine {
namespace {

// Fits a picture of the given aspect (width / height) inside `rect`, centred.
DrawRect letterbox(DrawRect rect, float aspect) {
  // Guards the divisions below; such input leaves the rectangle as it was.
  if (aspect <= 0 || rect.height <= 0) return rect;
  // A rectangle wider than the picture keeps its height: aspect 2 in 300 by 100 gives width 200,
  // moved right by 50.
  if (rect.width / rect.height > aspect) {
    const float width = rect.height * aspect;
    return DrawRect{rect.x + (rect.width - width) / 2, rect.y, width, rect.height};
  }
  const float height = rect.width / aspect;
  return DrawRect{rect.x, rect.y + (rect.height - height) / 2, rect.width, height};
}

// What a widget without a picture draws from: nothing, so its colour fills it.
const PixelImage& no_pixels() {
  // Static, so the returned reference stays valid after the call.
  static const PixelImage empty;
  return empty;
}

}  // namespace

void Image::set_native_size() {
  const auto& picture = active_sprite();
  if (picture == nullptr) return;
  rect_transform().set_size_delta(
      {static_cast<float>(picture->rect().width), static_cast<float>(picture->rect().height)});
}

void Image::draw(DrawContext& context) const {
  const Rgba8 tint = to_rgba8(final_color());
  const auto& picture = active_sprite();
  const PixelRect r = picture != nullptr ? picture->rect() : PixelRect{};
  const DrawRect source{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                        static_cast<float>(r.height)};
  if (!context.axis_aligned(rect_transform())) {
    // Spinning or mirrored: mapped onto the turned rectangle (without letterboxing).
    const PixelImage& pixels = picture != nullptr ? picture->texture()->pixels() : no_pixels();
    draw_image_quad(context.frame, context.frame_quad(rect_transform()), pixels, source, tint);
    return;
  }
  DrawRect target = context.frame_rect(rect_transform());
  // Fitting comes before filling, so the share is taken of the fitted picture. Without a picture
  // r.height is 0 and the colour covers the full rectangle.
  if (preserve_aspect && r.height > 0) {
    target = letterbox(target, static_cast<float>(r.width) / static_cast<float>(r.height));
  }
  DrawRect shown = source;
  if (type == Type::filled) {
    const float amount = std::clamp(fill_amount, 0.0f, 1.0f);
    if (fill_method == FillMethod::horizontal) {
      // Target and source shrink by the same share, so the picture is cropped, not squeezed.
      target.width *= amount;
      shown.width *= amount;
    } else {
      // From the bottom: keep the lower part of both rectangles (rows count downwards).
      target.y += target.height * (1 - amount);
      // The y above had to move first, as it needs the full height: y 100, height 40 and amount
      // 0.25 give y 130 and height 10.
      target.height *= amount;
      shown.y += shown.height * (1 - amount);
      shown.height *= amount;
    }
  }
  if (picture == nullptr) {
    fill_rect(context.frame, target, tint);
    return;
  }
  draw_image(context.frame, target, picture->texture()->pixels(), shown, tint);
}

void RawImage::draw(DrawContext& context) const {
  const Rgba8 tint = to_rgba8(final_color());
  const float width = texture_ != nullptr ? static_cast<float>(texture_->width()) : 0;
  const float height = texture_ != nullptr ? static_cast<float>(texture_->height()) : 0;
  // Scales 0-1 units to pixels: x 0.5 and width 0.5 of a texture 256 wide give x 128 and width
  // 128.
  const DrawRect source{uv_rect.x * width, uv_rect.y * height, uv_rect.width * width, uv_rect.height * height};
  if (!context.axis_aligned(rect_transform())) {
    const PixelImage& pixels = texture_ != nullptr ? texture_->pixels() : no_pixels();
    draw_image_quad(context.frame, context.frame_quad(rect_transform()), pixels, source, tint);
    return;
  }
  const DrawRect target = context.frame_rect(rect_transform());
  if (texture_ == nullptr) {
    fill_rect(context.frame, target, tint);
    return;
  }
  draw_image(context.frame, target, texture_->pixels(), source, tint);
}

}  // namespace engine
