/*
 * Runs the kit's image components over simulated frames and compares the resulting sprite, alpha,
 * angle, size or position with values worked out by hand. Time moves only by the length passed to
 * a frame, so schedules can be checked to within about one frame. The tests cover a fading slide
 * show, a steady spin, a background fitted to the screen and a bobbing motion. A last test gives
 * the components unusable data and expects one error from each and no visible change.
 */
#include "shell/ui_kit/image_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/render_target.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "tests/shell/support/kit_world.h"

namespace Coldfix {
namespace {

// The size matters to the autofit tests, which use its aspect ratio; the slide tests need just
// distinct pointers.
std::shared_ptr<engine::Sprite> sprite_of(int width, int height) {
  return engine::Sprite::from_texture(std::make_shared<engine::Texture2D>(width, height));
}

class ImageMotion : public shell_test::KitWorld {};

TEST_F(ImageMotion, ScrollerCyclesItsSlidesWithFadesOnSchedule) {
  engine::Image* picture = image("Slides", engine::Rect(0, 0, 100, 100));
  auto* scroller = picture->object().add_component<ImageScroller>();
  const std::vector<std::shared_ptr<engine::Sprite>> slides = {sprite_of(4, 4), sprite_of(4, 4), sprite_of(4, 4)};
  scroller->sprites = slides;
  scroller->interval = 2;
  frame(0.05);  // first slide; the first change starts at 2.05
  EXPECT_EQ(picture->sprite(), slides[0]);

  // Each change fades out for 0.5 s, swaps, and fades in for 0.5 s; changes start every
  // 2 s, so every swap comes 2 s after the one before.
  std::vector<std::size_t> shown;
  std::vector<float> swapped_at;
  float lowest_alpha = 1;
  // 160 frames of 0.05 s cover 8 s. Swaps fall near 2.6, 4.6 and 6.6 and the next would come near
  // 8.6, so three swaps are seen, the last one wrapping to the first slide.
  for (int i = 0; i < 160; ++i) {
    frame(0.05);
    const float now = world().time().time();
    lowest_alpha = std::min(lowest_alpha, picture->color().a);
    // The search has no end check: it relies on the picture showing one of the slides, as the
    // first frame established.
    std::size_t slide = 0;
    while (picture->sprite() != slides[slide]) ++slide;
    if (shown.empty() || shown.back() != slide) {
      shown.push_back(slide);
      swapped_at.push_back(now);
      // The first entry is the starting slide and not a swap, so it is exempt from the alpha
      // check.
      if (shown.size() > 1) {
        EXPECT_LT(picture->color().a, 0.01f) << "swapped while faded out, at " << now;
      }
    }
    // Subtracting 0.05 aligns the phase with the start of a change. Fading fills phase 0 to 1, and
    // 1.2 leaves a margin: at 3.55 the phase is 1.5 and alpha must be full, at 2.6 it is 0.55 and
    // the check is skipped.
    if (std::fmod(now - 0.05f, 2.0f) > 1.2f) {
      EXPECT_EQ(picture->color().a, 1.0f) << "between changes, at " << now;
    }
  }
  EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1, 2, 0}));
  ASSERT_EQ(swapped_at.size(), 4u);
  // The tolerance is just over one 0.05 s frame, since a swap can land only on a frame.
  EXPECT_NEAR(swapped_at[1], 2.6f, 0.06f);
  EXPECT_NEAR(swapped_at[2] - swapped_at[1], 2.0f, 0.06f);
  EXPECT_NEAR(swapped_at[3] - swapped_at[2], 2.0f, 0.06f);
  EXPECT_LT(lowest_alpha, 0.01f);
}

TEST_F(ImageMotion, ScrollerWithOneSlideFadesBackToIt) {
  engine::Image* picture = image("One", engine::Rect(0, 0, 100, 100));
  auto* scroller = picture->object().add_component<ImageScroller>();
  scroller->sprites = {sprite_of(4, 4)};
  scroller->interval = 1;
  float lowest_alpha = 1;
  for (int i = 0; i < 30; ++i) {
    frame(0.05);
    lowest_alpha = std::min(lowest_alpha, picture->color().a);
    EXPECT_EQ(picture->sprite(), scroller->sprites[0]);
  }
  // The sprite cannot change with a single slide, so the dip in alpha is the evidence that a
  // change ran.
  EXPECT_LT(lowest_alpha, 0.01f);
}

TEST_F(ImageMotion, SpinerTurnsBySpeedTimesFrameTime) {
  auto* spinner = widget("Spinner", engine::Rect(0, 0, 10, 10)).add_component<ImageSpiner>();
  frame(0.02);
  const float before = spinner->transform().euler_angles().z;
  frame(0.02);  // 50 frames per second: -4 degrees a frame
  // remainder() folds the difference into -180 to 180, so a step from 2 to 358 degrees reads as -4
  // and not 356.
  const float turned = std::remainder(spinner->transform().euler_angles().z - before, 360.0f);
  EXPECT_NEAR(turned, -4.0f, 1e-3f);
  frames(45, 0.02);
  // 46 frames have passed since the first reading: 46 * -4 = -184 degrees, which folds to 176.
  EXPECT_NEAR(std::remainder(spinner->transform().euler_angles().z - before, 360.0f), -184.0f + 360.0f, 1e-2f);
}

TEST_F(ImageMotion, AutofitCoversTheScreen) {
  struct Case {
    const char* label;
    int screen_width, screen_height;
    int sprite_width, sprite_height;
    float reference_width;
    engine::Vector2 size;
  };
  // The canvas takes the reference width and the screen's aspect: 1080 on a 2:1 screen is 540
  // high. A 4:3 sprite at full width is 810 high and covers it. On the square screen the canvas is
  // 800 by 800, where a 2:1 sprite at full width would reach only 400, so it takes the full height
  // and becomes 1600 wide.
  const Case cases[] = {
      {"4:3 on 2:1, full width", 800, 400, 400, 300, 1080, {1080, 810}},
      {"4:3 on 2:1, other pixel size", 1600, 800, 40, 30, 1080, {1080, 810}},
      {"same aspect takes full width", 800, 400, 200, 100, 1080, {1080, 540}},
      {"wider than the screen: full height", 400, 400, 200, 100, 800, {1600, 800}},
  };
  for (const Case& c : cases) {
    engine::Screen::set_size(c.screen_width, c.screen_height);
    auto* scaler = canvas->object().get_component<engine::CanvasScaler>();
    // The cases share one canvas, so the scaler from the first case is reused.
    if (scaler == nullptr) scaler = canvas->object().add_component<engine::CanvasScaler>();
    scaler->reference_resolution = {c.reference_width, 600};
    engine::Image* background = image(c.label, engine::Rect(0, 0, 10, 10));
    background->set_sprite(sprite_of(c.sprite_width, c.sprite_height));
    background->object().add_component<ImageAutofitScreen>();
    frame();
    const engine::Vector2 size = background->object().get_component<engine::RectTransform>()->size_delta();
    EXPECT_NEAR(size.x, c.size.x, 0.01f) << c.label;
    EXPECT_NEAR(size.y, c.size.y, 0.01f) << c.label;
  }
}

TEST_F(ImageMotion, FloatAnimsBobOutOfStepWithinTheirHeight) {
  auto* first = widget("First", engine::Rect(50, 100, 10, 10)).add_component<UGUIFloatAnim>();
  auto* second = widget("Second", engine::Rect(150, 100, 10, 10)).add_component<UGUIFloatAnim>();
  // Returns both axes, because the test also requires x to stay exactly where it was.
  auto y_of = [](UGUIFloatAnim* anim) {
    return anim->object().get_component<engine::RectTransform>()->anchored_position();
  };
  bool apart = false;
  for (int i = 0; i < 100; ++i) {
    frame(0.05);
    const engine::Vector2 a = y_of(first);
    const engine::Vector2 b = y_of(second);
    EXPECT_EQ(a.x, 50);
    EXPECT_EQ(b.x, 150);
    EXPECT_LE(std::abs(a.y - 100), 6.0f + 1e-4f);
    EXPECT_LE(std::abs(b.y - 100), 6.0f + 1e-4f);
    // Gathered over the whole run, since two different phases can still cross at the same height
    // in a single frame.
    apart = apart || std::abs(a.y - b.y) > 0.01f;
  }
  EXPECT_TRUE(apart) << "each has its own random phase";
}

TEST_F(ImageMotion, BadEditorDataLogsAndDoesNothing) {
  engine::Image* empty = image("NoSlides", engine::Rect(0, 0, 10, 10));
  empty->object().add_component<ImageScroller>();
  auto* nan_spin = widget("NanSpin", engine::Rect(0, 0, 10, 10)).add_component<ImageSpiner>();
  nan_spin->speed = std::nanf("");
  // Added while the canvas has no scaler; Flat comes after the scaler, so what it meets is the
  // sprite height of zero.
  image("NoScaler", engine::Rect(0, 0, 10, 10))->object().add_component<ImageAutofitScreen>();
  engine::Image* flat = image("Flat", engine::Rect(0, 0, 10, 10));
  flat->set_sprite(sprite_of(10, 0));
  canvas->object().add_component<engine::CanvasScaler>();
  flat->object().add_component<ImageAutofitScreen>();
  world().create_object("Plain").add_component<UGUIFloatAnim>();
  frames(200, 0.05);
  // Five components over 200 frames give five errors, so a component reports once and not per
  // frame.
  EXPECT_EQ(log->count(engine::LogLevel::error), 5u);
  EXPECT_EQ(empty->color().a, 1.0f);
  EXPECT_EQ(nan_spin->transform().euler_angles().z, 0.0f);
  EXPECT_EQ(flat->object().get_component<engine::RectTransform>()->size_delta(), (engine::Vector2{10, 10}));
}

}  // namespace
}  // namespace Coldfix
