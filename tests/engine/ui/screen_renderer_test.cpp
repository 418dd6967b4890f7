/*
 * Builds small interface scenes, runs them through the engine's frame step and checks probe
 * pixels, pixel counts or saved pictures of the result. The Rendering tests share a 400 by 300
 * screen whose canvas maps one unit to one pixel, and both widgets and probes count from the
 * bottom left. A test creates its objects, calls frame() to step and draw, then reads the screen,
 * so a later change shows only after another frame(). Later siblings cover earlier ones, which is
 * why a full-size background, where there is one, is created first.
 */
#include "engine/ui/screen_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/render/gui.h"
#include "engine/render/image_codec.h"
#include "engine/scene/camera.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/sample_screen.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using testing::UiWorld;

class Rendering : public UiWorld {};

// Alpha is not compared. The checks are non-fatal, so one bad probe reports every channel that is
// off and the test goes on to its other probes; `where` tells the probes apart in the output.
void expect_pixel(Rgba8 got, Rgba8 want, int tolerance, const char* where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

TEST_F(Rendering, FrameHasTheExpectedColoursAtProbePixels) {
  image("Background", Rect(0, 0, 400, 300), Color::red());
  // A 2x2 sprite: green left column, blue right column, scaled up.
  auto texture = std::make_shared<Texture2D>(2, 2);
  // The sprite spans x 20 to 120, so its columns meet at x 70. The probes at 30 and 110 lie
  // outside the texel centres at 45 and 95, where blending between the columns cannot change the
  // colour.
  for (int y = 0; y < 2; ++y) {
    texture->set_pixel(0, y, Rgba8{0, 255, 0, 255});
    texture->set_pixel(1, y, Rgba8{0, 0, 255, 255});
  }
  texture->apply();
  Image* sprite = image("Sprite", Rect(20, 20, 100, 100), Color::white());
  sprite->set_sprite(Sprite::from_texture(texture));
  image("Veil", Rect(200, 0, 200, 300), Color(1, 1, 1, 0.5f));
  // The group sits on the parent and has no picture of its own. Blue is placed relative to it, so
  // it covers y 200 to 300 on screen, and its alpha becomes 1 * 0.5.
  SceneObject& faded = widget("Faded", Rect(0, 200, 100, 100));
  faded.add_component<CanvasGroup>()->alpha = 0.5f;
  image("Blue", Rect(0, 0, 100, 100), Color::blue(), &faded.transform());
  image("Hidden", Rect(300, 250, 50, 50), Color::green())->object().set_active(false);
  frame();

  expect_pixel(pixel(5, 5), Rgba8{255, 0, 0, 255}, 0, "background");
  expect_pixel(pixel(30, 70), Rgba8{0, 255, 0, 255}, 2, "sprite left");
  expect_pixel(pixel(110, 70), Rgba8{0, 0, 255, 255}, 2, "sprite right");
  // White at alpha 0.5 over red keeps red at 255 and lifts green and blue to 0.5 * 255 = 127.5,
  // hence 128 with a tolerance for rounding.
  expect_pixel(pixel(250, 100), Rgba8{255, 128, 128, 255}, 2, "half white over red");
  expect_pixel(pixel(50, 250), Rgba8{128, 0, 128, 255}, 2, "group alpha halves the child");
  // This probe lies inside both Hidden and Veil. An opaque green would show if Hidden were drawn;
  // the veil's pink shows that it was skipped.
  expect_pixel(pixel(320, 270), Rgba8{255, 128, 128, 255}, 2, "inactive objects are not drawn");
}

TEST_F(Rendering, WhatCamerasSeeIsDrawnUnderTheInterface) {
  SceneObject& eye = world.create_object("Main Camera");
  eye.transform().set_position({0, 0, -10});
  auto* camera = eye.add_component<Camera>();
  camera->orthographic = true;
  // The size is half the view height, so one world unit covers 100 pixels and the sprite fills x
  // 150 to 250 and y 100 to 200. The probe at x 100 is therefore background.
  camera->orthographic_size = 1.5f;  // 3 world units over the 300-pixel height
  camera->background_color = Color::blue();
  auto* sprite = world.create_object("Sprite").add_component<SpriteRenderer>();
  auto texture = std::make_shared<Texture2D>(1, 1);
  texture->set_pixel(0, 0, Rgba8{255, 0, 0, 255});
  texture->apply();
  sprite->sprite = Sprite::from_texture(texture);
  sprite->pixels_per_unit = 1;  // one unit square: 100 pixels in the middle
  image("Corner", Rect(0, 0, 50, 50), Color::green());
  frame();
  expect_pixel(pixel(200, 150), Rgba8{255, 0, 0, 255}, 0, "the sprite in the middle of the view");
  expect_pixel(pixel(100, 150), Rgba8{0, 0, 255, 255}, 0, "the camera's background around it");
  expect_pixel(pixel(10, 10), Rgba8{0, 255, 0, 255}, 0, "the interface over the scene");
}

TEST_F(Rendering, RawImagesShowTheirTextureOrItsUvRectangle) {
  image("Background", Rect(0, 0, 400, 300), Color::black());
  // Red left column, blue right column; a render target stands in for a video frame.
  auto target = std::make_shared<RenderTexture>(2, 2, 0);
  for (int y = 0; y < 2; ++y) {
    target->pixels().set(0, y, Rgba8{255, 0, 0, 255});
    target->pixels().set(1, y, Rgba8{0, 0, 255, 255});
  }
  auto* whole = widget("Whole", Rect(0, 0, 100, 100)).add_component<RawImage>();
  whole->set_texture(target);
  auto* right_half = widget("RightHalf", Rect(200, 0, 100, 100)).add_component<RawImage>();
  right_half->set_texture(target);
  // Sampling u from 0.5 to 1 reaches only the blue texel. Both ends of the widget are probed
  // because its left end would be red if the rectangle were ignored.
  right_half->uv_rect = Rect(0.5f, 0, 0.5f, 1);
  auto* tinted = widget("Tinted", Rect(0, 150, 100, 100)).add_component<RawImage>();
  tinted->set_texture(target);
  // The texture is multiplied by this colour: red at alpha 0.5 over black gives 128.
  tinted->set_color(Color(1, 1, 1, 0.5f));
  auto* blank = widget("Blank", Rect(200, 150, 100, 100)).add_component<RawImage>();
  blank->set_color(Color::green());
  frame();
  expect_pixel(pixel(10, 50), Rgba8{255, 0, 0, 255}, 2, "left column");
  expect_pixel(pixel(90, 50), Rgba8{0, 0, 255, 255}, 2, "right column");
  expect_pixel(pixel(210, 50), Rgba8{0, 0, 255, 255}, 2, "uv rectangle: the right half only");
  expect_pixel(pixel(290, 50), Rgba8{0, 0, 255, 255}, 2, "uv rectangle: the right half only");
  expect_pixel(pixel(10, 200), Rgba8{128, 0, 0, 255}, 2, "colour alpha blends the texture");
  expect_pixel(pixel(250, 200), Rgba8{0, 255, 0, 255}, 0, "no texture: the colour");
}

TEST_F(Rendering, ADisabledNestedCanvasHidesItsWidgets) {
  image("Background", Rect(0, 0, 400, 300), Color::black());
  SceneObject& panel = widget("Panel", Rect(0, 0, 200, 200));
  // The canvas is a component on the panel, and the test later disables that component alone; the
  // panel object and its child stay active.
  auto* nested = panel.add_component<Canvas>();
  image("Inside", Rect(0, 0, 100, 100), Color::red(), &panel.transform());
  frame();
  expect_pixel(pixel(50, 50), Rgba8{255, 0, 0, 255}, 0, "shown while enabled");
  // The front entry is the topmost hit. Background covers the whole screen, so the list has an
  // entry both before and after the panel's canvas is disabled.
  EXPECT_EQ(events->raycast_all({50, 50}).front().game_object.get()->name(), "Inside");
  nested->set_enabled(false);
  frame();
  expect_pixel(pixel(50, 50), Rgba8{0, 0, 0, 255}, 0, "hidden once disabled");
  EXPECT_EQ(events->raycast_all({50, 50}).front().game_object.get()->name(), "Background")
      << "and no longer hit by the pointer";
}

TEST_F(Rendering, FilledImagesShowTheirShare) {
  image("Background", Rect(0, 0, 400, 300), Color::black());
  Image* across = image("Across", Rect(0, 0, 200, 20), Color::white());
  across->type = Image::Type::filled;
  // No fill method is set here, so the default horizontal fill from the left applies: 200 * 0.25 =
  // 50, and x 45 is lit while x 55 is not. The vertical bar is lit up to 200 * 0.5 = 100.
  across->fill_amount = 0.25f;
  Image* up = image("Up", Rect(300, 0, 20, 200), Color::white());
  up->type = Image::Type::filled;
  up->fill_method = Image::FillMethod::vertical;
  up->fill_amount = 0.5f;
  frame();
  EXPECT_EQ(pixel(45, 10).r, 255);
  EXPECT_EQ(pixel(55, 10).r, 0);
  EXPECT_EQ(pixel(310, 95).r, 255) << "vertical fills grow from the bottom";
  EXPECT_EQ(pixel(310, 105).r, 0);
}

TEST_F(Rendering, RotatedImagesDrawTurned) {
  image("Background", Rect(0, 0, 400, 300), Color::black());
  Image* bar = image("Spinner", Rect(150, 140, 100, 20), Color::white());  // centre (200, 150)
  // With the pivot in the middle, the anchored position names the centre instead of the lower left
  // corner. It has to move from (150, 140) to (200, 150) to keep the bar where it was.
  bar->rect_transform().set_pivot({0.5f, 0.5f});
  bar->rect_transform().set_anchored_position({200, 150});
  bar->transform().set_local_euler_angles({0, 0, 90});
  frame();
  // Turned by 90 degrees, the 100 by 20 bar covers x 190 to 210 and y 100 to 200. The next probe,
  // at x 240, was inside the unturned bar.
  expect_pixel(pixel(200, 195), Rgba8{255, 255, 255, 255}, 0, "turned upright: above the centre");
  expect_pixel(pixel(240, 150), Rgba8{0, 0, 0, 255}, 0, "no longer to the right");

  // A sprite turned half way round shows its left column on the right.
  auto texture = std::make_shared<Texture2D>(2, 1);
  texture->set_pixel(0, 0, Rgba8{255, 0, 0, 255});
  texture->set_pixel(1, 0, Rgba8{0, 0, 255, 255});
  texture->apply();
  bar->set_sprite(Sprite::from_texture(texture));
  // The angle replaces the earlier 90 degrees and does not add to it, so the bar lies flat again
  // across x 150 to 250.
  bar->transform().set_local_euler_angles({0, 0, 180});
  frame();
  expect_pixel(pixel(245, 150), Rgba8{255, 0, 0, 255}, 2, "left column now on the right");
  expect_pixel(pixel(155, 150), Rgba8{0, 0, 255, 255}, 2, "right column now on the left");
}

TEST_F(Rendering, TextAndGuiLabelsAreDrawnOnTop) {
  image("Background", Rect(0, 0, 400, 300), Color::black());
  SceneObject& line = widget("Status", Rect(0, 200, 400, 100));
  auto* text = line.add_component<Text>();
  text->font_size = 40;
  text->set_text("正在检查更新");
  text->set_color(Color::white());

  // The frame step calls on_gui, so the label needs no canvas or widget.
  class Overlay : public Component {
   protected:
    void on_gui() override {
      GuiStyle style;
      style.font_size = 26;
      style.normal.text_color = Color(1, 1, 0, 1);
      Gui::label(Rect(20, 20, 380, 80), "LOG", style);
    }
  };
  world.create_object("Overlay").add_component<Overlay>();
  frame();

  int white = 0, yellow = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const Rgba8 p = pixel(x, y);
      // The blue channel separates the two inks: above 200 counts as white text, below 50 as the
      // yellow label. Softer edge pixels may fall in neither count.
      if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
      if (p.r > 200 && p.g > 200 && p.b < 50) {
        ++yellow;
        EXPECT_GE(300 - y, 20) << "GUI positions count from the top";
      }
    }
  }
  EXPECT_GT(white, 300) << "the Chinese text is drawn";
  EXPECT_GT(yellow, 30) << "the label is drawn";
  // Labels wait in a queue until the frame is drawn; zero means this frame used them up and none
  // carry over into the next.
  EXPECT_EQ(Gui::queued_count(), 0u);
}

TEST_F(Rendering, TextInATurnedRectangleKeepsItsSize) {
  image("Background", Rect(0, 0, 400, 300), Color::black());
  SceneObject& box = widget("Label", Rect(150, 100, 200, 40));
  auto* text = box.add_component<Text>();
  text->font_size = 30;
  text->set_text("HHHH");
  text->set_color(Color::white());
  // Each call draws a new frame before counting, so the rotation set between the two calls is what
  // the second count sees.
  auto ink = [&] {
    frame();
    int count = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) count += pixel(x, y).r > 128 ? 1 : 0;
    }
    return count;
  };
  const int upright = ink();
  box.transform().set_local_euler_angles({0, 0, 90});
  const int turned = ink();
  EXPECT_GT(upright, 200);
  // The allowance is a quarter of the upright count, since turned glyph edges cover pixels
  // differently: 1000 lit pixels would allow 750 to 1250.
  EXPECT_NEAR(turned, upright, upright / 4) << "glyphs keep their size when the rectangle turns";
}

TEST_F(Rendering, ReadPixelsAtTheEndOfTheFrameSeesTheWholeFrame) {
  image("Background", Rect(0, 0, 400, 300), Color::blue());
  frame();
  Texture2D shot(Screen::width(), Screen::height());
  // The copy is taken after frame() has finished, when the screen holds the complete picture.
  shot.read_pixels(PixelRect{0, 0, Screen::width(), Screen::height()}, 0, 0);
  shot.apply();
  auto jpeg = shot.encode_to_jpg(100);
  ASSERT_TRUE(jpeg);
  auto back = decode_jpeg(jpeg.value());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 400);
  EXPECT_EQ(back->height(), 300);
  // JPEG is lossy even at quality 100, so a small difference is allowed. The picture is one flat
  // colour, so row order does not affect the probe.
  expect_pixel(back->at(200, 150), Rgba8{0, 0, 255, 255}, 4, "decoded blue");
}

TEST_F(Rendering, MissingSpriteDrawsThePlaceholder) {
  auto loaded = Sprite::load_file("/nonexistent/bg.png");
  // A failed load comes back as an empty result, and the caller chooses the placeholder itself.
  ASSERT_FALSE(loaded);
  Image* picture = image("Missing", Rect(0, 0, 80, 80), Color::white());
  picture->set_sprite(Sprite::placeholder());
  frame();
  // The probe is 5 pixels in from the left and top edges, inside the corner square of the checker.
  // The white image colour leaves the pattern untinted.
  expect_pixel(pixel(5, 75), Rgba8{255, 0, 255, 255}, 2, "magenta checker");
}

TEST_F(Rendering, MissingInterfaceFontIsLoggedOnceAndDrawsBoxes) {
  image("Background", Rect(0, 0, 400, 300), Color::black());
  auto* text = widget("Status", Rect(0, 0, 400, 100)).add_component<Text>();
  text->font_size = 40;
  text->set_text("更新");
  auto capture = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(capture);
  // The path is a global setting read when text is drawn. It is changed after the sink is in
  // place, so the sink catches the error, and two frames run to show that the second adds no new
  // one.
  set_default_font_path("/nonexistent/interface.ttc");
  frame();
  frame();
  // Put back before the checks so that later tests draw with the real font. The pixels read below
  // belong to the frame already drawn.
  set_default_font_path(std::string(kDefaultFontPath));
  EXPECT_EQ(capture->count(LogLevel::error), 1u);
  EXPECT_TRUE(capture->contains(LogLevel::error, "/nonexistent/interface.ttc"));
  int ink = 0;
  for (int x = 0; x < 400; ++x) {
    for (int y = 0; y < 100; ++y) ink += pixel(x, y).r > 200 ? 1 : 0;
  }
  EXPECT_GT(ink, 50) << "placeholder boxes are drawn";
}

TEST_F(Rendering, SavePngWritesAReadableFile) {
  image("Background", Rect(0, 0, 400, 300), Color::green());
  frame();
  const auto path = std::filesystem::temp_directory_path() / "engine_ui_frame_test.png";
  // Loading the file again checks that it decodes, beyond the write having reported success.
  auto saved = save_png(Screen::frame(), path);
  ASSERT_TRUE(saved) << saved.error().message;
  auto texture = Texture2D::load_file(path.string());
  ASSERT_TRUE(texture) << texture.error().message;
  EXPECT_EQ(texture.value()->width(), 400);
  std::filesystem::remove(path);
}

TEST(SampleScreen, SavesAPngOfTheWholeScreen) {
  const auto path = std::filesystem::temp_directory_path() / "engine_ui_sample_screen_test.png";
  // The call takes only a path and a size, so no fixture is needed. Width and height differ, so
  // swapping them would fail the checks below.
  auto saved = save_sample_screen_png(path, 540, 960);
  ASSERT_TRUE(saved) << saved.error().message;
  auto texture = Texture2D::load_file(path.string());
  ASSERT_TRUE(texture) << texture.error().message;
  EXPECT_EQ(texture.value()->width(), 540);
  EXPECT_EQ(texture.value()->height(), 960);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine
