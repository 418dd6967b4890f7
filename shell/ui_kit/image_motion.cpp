/*
 * Drives four independent image components from the engine's start-up and frame callbacks. Each
 * checks its editor data once at the start and reports unusable data through LogUnusable; the
 * frame methods then return early on a false working_ or an empty rectTransform. The moving ones
 * derive their motion from the world's clock, so their pace does not depend on the frame rate.
 */
#include "shell/ui_kit/image_motion.h"

#include <cmath>
#include <string>

#include "engine/anim/tween_shortcuts.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/render_target.h"
#include "engine/ui/canvas.h"

namespace Coldfix {
namespace {

constexpr float kFadeSeconds = 0.5f;

void LogUnusable(const engine::Component& component, std::string_view type, std::string_view reason) {
  engine::log_error(std::string(type) + ": \"" + component.name() + "\" " + std::string(reason) + "; it does nothing");
}

}  // namespace

// ---- ImageScroller ----

void ImageScroller::on_first_frame() {
  image = get_component<engine::Image>();
  if (!image || sprites.empty() || !std::isfinite(interval)) {
    LogUnusable(*this, "ImageScroller", "needs an image, at least one sprite and a finite interval");
    return;
  }
  working_ = true;
  image->set_sprite(sprites[0]);
  next = world().time().time() + interval;
}

void ImageScroller::on_frame() {
  if (!working_) return;
  const float now = world().time().time();
  if (next > now) return;
  if (engine::Image* shown = image.get()) {
    // The fade finishes in a later frame, when this component may be gone. The callback therefore
    // holds a handle and looks the scroller up again rather than capturing this.
    const engine::Handle<ImageScroller> self = this;
    engine::tween_fade(*shown, 0, kFadeSeconds)->on_complete([self] {
      if (ImageScroller* scroller = self.get()) scroller->ShowNext();
    });
  }
  // Counted from now and not from the old next, so a long stall causes one change instead of a
  // burst. With an interval of 2, a fade-out starting at 10.0 swaps the sprite at about 10.5, is
  // fully visible at about 11.0, and the next one starts at about 12.0.
  next = now + interval;
}

void ImageScroller::ShowNext() {
  engine::Image* shown = image.get();
  if (shown == nullptr) return;
  index += 1;
  // Wraps to the first slide: with three sprites, index 2 becomes 3 and then 0. A single sprite
  // fades out and back in as itself.
  if (index >= static_cast<int32_t>(sprites.size())) index = 0;
  shown->set_sprite(sprites[static_cast<std::size_t>(index)]);
  engine::tween_fade(*shown, 1, kFadeSeconds);
}

// ---- ImageSpiner ----

void ImageSpiner::on_first_frame() {
  working_ = std::isfinite(speed);
  if (!working_) LogUnusable(*this, "ImageSpiner", "has a speed that is not a number");
}

void ImageSpiner::on_frame() {
  if (!working_) return;
  const engine::Vector3 angles = transform().euler_angles();
  // At the default speed of -200, a frame of 0.02 s turns the image by -4 degrees.
  transform().set_euler_angles({angles.x, angles.y, angles.z + speed * world().time().delta_time()});
}

// ---- ImageAutofitScreen ----

void ImageAutofitScreen::on_first_frame() {
  const auto* scaler = object().get_component_in_parent<engine::CanvasScaler>();
  const auto* picture = get_component<engine::Image>();
  auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
  const engine::Sprite* sprite = picture != nullptr ? picture->sprite().get() : nullptr;
  if (scaler == nullptr || sprite == nullptr || rect == nullptr || sprite->rect().height <= 0 ||
      sprite->rect().width <= 0) {
    LogUnusable(*this, "ImageAutofitScreen",
                "needs a canvas scaler above, an image with a sprite of some size and a rectangle");
    return;
  }
  const auto screen_width = static_cast<float>(engine::Screen::width());
  const auto screen_height = static_cast<float>(engine::Screen::height());
  const float a_img = static_cast<float>(sprite->rect().width) / static_cast<float>(sprite->rect().height);
  const float a_scr = screen_width / screen_height;
  // Converts screen pixels to canvas units by width: a reference width of 1080 on a 540 pixel wide
  // screen gives 2. A screen width of zero makes k non-finite and is caught below.
  const float k = scaler->reference_resolution.x / screen_width;
  if (!std::isfinite(k)) {
    LogUnusable(*this, "ImageAutofitScreen", "has a canvas scaler whose reference width is not a number");
    return;
  }
  // The side that would fall short is fitted and the other overflows. On a 540 x 960 screen with k
  // = 2, a square picture (1 against 0.5625) becomes 1920 x 1920, covering 1080 x 1920.
  if (a_img > a_scr) {
    rect->set_size_delta({k * a_img * screen_height, k * screen_height});
  } else {
    rect->set_size_delta({k * screen_width, k * screen_width / a_img});
  }
}

// ---- UGUIFloatAnim ----

void UGUIFloatAnim::on_create() {
  rectTransform = dynamic_cast<engine::RectTransform*>(&transform());
  offset = 1 - 2 * engine::random().value();
  if (!rectTransform || !std::isfinite(height) || !std::isfinite(period)) {
    LogUnusable(*this, "UGUIFloatAnim", "needs a rectangle transform and finite height and period");
    // Emptying the handle is what keeps on_frame idle, since this class has no working_ flag.
    rectTransform = engine::Handle<engine::RectTransform>();
    return;
  }
  initialPosition = rectTransform->anchored_position();
}

void UGUIFloatAnim::on_frame() {
  engine::RectTransform* rect = rectTransform.get();
  if (rect == nullptr) return;
  // The offset is added before the multiplication, so it shifts time, not phase. With period 3 a
  // full swing takes 2π / 3, about 2.1 s, and height 6 moves the image between 6 below and 6 above
  // its start.
  const float a = std::sin((world().time().time() + offset) * period);
  rect->set_anchored_position({initialPosition.x, initialPosition.y - a * height});
}

}  // namespace Coldfix
