#include "engine/ui/image.h"

#include <algorithm>

namespace engine {
namespace {

// Fits a picture of the given aspect (width / height) inside `rect`, centred.
DrawRect letterbox(DrawRect rect, float aspect) {
  if (aspect <= 0 || rect.height <= 0) return rect;
  if (rect.width / rect.height > aspect) {
    const float width = rect.height * aspect;
    return DrawRect{rect.x + (rect.width - width) / 2, rect.y, width, rect.height};
  }
  const float height = rect.width / aspect;
  return DrawRect{rect.x, rect.y + (rect.height - height) / 2, rect.width, height};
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
  DrawRect target = context.frame_rect(rect_transform());
  const auto& picture = active_sprite();
  if (picture == nullptr) {
    fill_rect(context.frame, target, tint);
    return;
  }
  const PixelRect r = picture->rect();
  if (preserve_aspect && r.height > 0) {
    target = letterbox(target, static_cast<float>(r.width) / static_cast<float>(r.height));
  }
  draw_image(context.frame, target, picture->texture()->pixels(),
             DrawRect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                      static_cast<float>(r.height)},
             tint);
}

void RawImage::draw(DrawContext& context) const {
  const Rgba8 tint = to_rgba8(final_color());
  const DrawRect target = context.frame_rect(rect_transform());
  if (texture_ == nullptr) {
    fill_rect(context.frame, target, tint);
    return;
  }
  const auto width = static_cast<float>(texture_->width()), height = static_cast<float>(texture_->height());
  draw_image(context.frame, target, texture_->pixels(),
             DrawRect{uv_rect.x * width, uv_rect.y * height, uv_rect.width * width, uv_rect.height * height}, tint);
}

}  // namespace engine
