/*
 * Assembles a fixed demonstration screen from ordinary widgets and can render it to an image. A
 * small builder creates each rectangle first, then attaches a picture or label to the object that
 * holds it, and its running count of those becomes the return value. The saving path sizes the
 * screen, hooks up the renderer, builds the widgets and runs one world step before encoding. That
 * order matters because the step is what draws the frame.
 */
#include "engine/ui/sample_screen.h"

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/gui.h"
#include "engine/render/render_target.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Builds the widgets under one parent and counts them.
class ScreenBuilder {
 public:
  ScreenBuilder(World& world, Transform& root) : world_(world), root_(root) {}

  // Positions refer to the rectangle's centre because the pivot is fixed at (0.5, 0.5). With
  // coinciding anchors `size` is the actual size; with stretched anchors it is added to the span,
  // so (0, 0) fills the parent exactly. A null parent means the root.
  RectTransform& box(const std::string& name, Vector2 anchor_min, Vector2 anchor_max, Vector2 position, Vector2 size,
                     Transform* parent = nullptr) {
    SceneObject& object = world_.create_object(name, parent != nullptr ? parent : &root_);
    auto* rect = object.add_component<RectTransform>();
    rect->set_layout(anchor_min, anchor_max, {0.5f, 0.5f}, position, size);
    return *rect;
  }

  Image& image(RectTransform& rect, Color colour, std::shared_ptr<Sprite> sprite = nullptr) {
    auto* picture = rect.object().add_component<Image>();
    picture->set_color(colour);
    picture->set_sprite(std::move(sprite));
    ++widgets_;
    return *picture;
  }

  Text& text(RectTransform& rect, std::string value, int size, Color colour, TextAnchor alignment,
             FontStyle style = FontStyle::kNormal) {
    auto* label = rect.object().add_component<Text>();
    label->set_text(std::move(value));
    label->font_size = size;
    label->set_color(colour);
    label->alignment = alignment;
    label->font_style = style;
    // Labels lie over buttons and tabs, so they must not take the pointer hits meant for what is
    // beneath them.
    label->set_raycast_target(false);
    ++widgets_;
    return *label;
  }

  // The image goes on before the button because a selectable adopts the graphic it finds on its
  // own object when created. The image stays white and the colour is carried by the button's
  // normal tint, with a zero fade so that changes show at once. Adds two to the widget count.
  Button& button(const std::string& name, Vector2 position, Color colour, std::string label) {
    RectTransform& rect = box(name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {340, 120}, panel_);
    image(rect, Color::white());
    auto* pressable = rect.object().add_component<Button>();
    ColorBlock colors = pressable->colors();
    colors.normal_color = colour;
    colors.fade_duration = 0;
    pressable->set_colors(colors);
    RectTransform& caption = box(name + "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &rect);
    text(caption, std::move(label), 48, Color::white(), TextAnchor::kMiddleCenter, FontStyle::kBold);
    return *pressable;
  }

  void set_panel(Transform* panel) { panel_ = panel; }
  int widgets() const { return widgets_; }

 private:
  World& world_;
  Transform& root_;
  // Parent for button(); while it is null, buttons land directly under the root, so set_panel()
  // has to come first.
  Transform* panel_ = nullptr;
  int widgets_ = 0;
};

// A vertical gradient from deep blue at the top to teal at the bottom.
std::shared_ptr<Sprite> background_sprite() {
  constexpr int kHeight = 256;
  auto texture = std::make_shared<Texture2D>(4, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Dividing by kHeight - 1 lets the last row reach the end colour exactly: y = 255 gives t = 1.
    // Each row has a single colour, so four columns are enough.
    const float t = static_cast<float>(y) / (kHeight - 1);
    const Rgba8 colour = to_rgba8(Color::lerp(Color(0.07f, 0.10f, 0.28f), Color(0.05f, 0.42f, 0.45f), t));
    for (int x = 0; x < 4; ++x) texture->set_pixel(x, y, colour);
  }
  texture->apply();
  texture->set_name("sample_background");
  return Sprite::from_texture(texture);
}

// Draws a frame-rate line with the immediate-mode GUI, as a tester overlay would.
class SampleOverlay : public Component {
 protected:
  // The text is constant, nothing is measured, so the picture does not depend on real timing.
  void on_gui() override {
    GuiStyle style;
    style.border = RectOffset{10, 10, 10, 10};
    style.font_size = 26;
    style.normal.text_color = Color(1, 1, 0, 1);
    Gui::label(Rect(20, 20, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())),
               "FPS：60.0\nQualityLevel：Medium", style);
  }
};

}  // namespace

int build_sample_screen(World& world) {
  SceneObject& canvas_object = world.create_object("SampleCanvas");
  canvas_object.add_component<Canvas>();
  auto* scaler = canvas_object.add_component<CanvasScaler>();
  scaler->ui_scale_mode = CanvasScaler::ScaleMode::scale_with_screen_size;
  scaler->reference_resolution = {1080, 1920};
  scaler->match_width_or_height = 0;
  ScreenBuilder b(world, canvas_object.transform());
  const Color white = Color::white();
  const Color soft{0.85f, 0.90f, 0.95f, 1};

  b.image(b.box("Background", {0, 0}, {1, 1}, {0, 0}, {0, 0}), white, background_sprite());
  b.text(b.box("Title", {0.5f, 1}, {0.5f, 1}, {0, -260}, {1000, 120}), "版本更新", 84, white, TextAnchor::kMiddleCenter,
         FontStyle::kBold);
  b.text(b.box("Subtitle", {0.5f, 1}, {0.5f, 1}, {0, -370}, {1000, 70}), "Version Update · 버전 업데이트 · 版本更新",
         36, soft, TextAnchor::kMiddleCenter);

  RectTransform& panel = b.box("MsgBox", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {900, 620});
  b.image(panel, Color(0.08f, 0.09f, 0.14f, 0.88f));
  b.set_panel(&panel);
  // Stretched across the panel's top edge: width 900 * 1 + 0 = 900, height 620 * 0 + 120 = 120.
  // The centre sits 60 below the edge, half the height, so the bar is flush with the top.
  b.image(b.box("MsgTitleBar", {0, 1}, {1, 1}, {0, -60}, {0, 120}, &panel), Color(0.16f, 0.45f, 0.85f, 1));
  b.text(b.box("MsgTitle", {0, 1}, {1, 1}, {0, -60}, {0, 120}, &panel), "发现新版本", 54, white,
         TextAnchor::kMiddleCenter, FontStyle::kBold);
  b.text(b.box("MsgText", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {780, 220}, &panel),
         "检测到新的游戏版本（大小 12.3 MB），建议在无线网络下更新。是否立即下载？", 42, white, TextAnchor::kUpperLeft)
      .line_spacing = 1.2f;
  // Centres at -200 and 200 with a width of 340 span -370 to -30 and 30 to 370, leaving a gap of
  // 60 between the two buttons.
  b.button("BtnCancel", {-200, -210}, Color(0.45f, 0.47f, 0.52f, 1), "取消");
  b.button("BtnSure", {200, -210}, Color(0.18f, 0.62f, 0.32f, 1), "确定");

  RectTransform& bar = b.box("ProgressBar", {0.5f, 0}, {0.5f, 0}, {0, 560}, {900, 44});
  b.image(bar, Color(0.02f, 0.03f, 0.06f, 0.8f));
  auto* slider = bar.object().add_component<Slider>();
  // The fill must be a child of the bar, since the slider takes the fill's parent as its track.
  // These anchors are only a start: set_fill_rect() replaces them, and the value 0.62 then makes
  // the fill 0.62 * 900 = 558 units wide.
  RectTransform& fill = b.box("Fill", {0, 0}, {0, 1}, {0, 0}, {0, 0}, &bar);
  b.image(fill, Color(0.30f, 0.85f, 0.45f, 1));
  slider->set_fill_rect(&fill);
  slider->set_value(0.62f);
  // Shares its rectangle with the status line below; opposite alignments keep the two texts at
  // either end of one row.
  b.text(b.box("Percent", {0.5f, 0}, {0.5f, 0}, {0, 630}, {900, 70}), "62%", 44, white, TextAnchor::kMiddleRight);
  b.text(b.box("Status", {0.5f, 0}, {0.5f, 0}, {0, 630}, {900, 70}), "正在下载资源文件……", 44, white,
         TextAnchor::kMiddleLeft);
  b.text(b.box("Tip", {0.5f, 0}, {0.5f, 0}, {0, 470}, {900, 100}), "小提示：升级主城可以解锁更多建筑与兵种。", 36, soft,
         TextAnchor::kUpperCenter);
  b.text(b.box("Languages", {0.5f, 0}, {0.5f, 0}, {0, 390}, {1000, 60}), "한국어 · 繁體中文 · English · 简体中文", 34,
         soft, TextAnchor::kMiddleCenter, FontStyle::kItalic);

  const char* tabs[] = {"主城", "出征", "联盟", "商城"};
  for (int i = 0; i < 4; ++i) {
    // Centres fall at -405, -135, 135 and 405. Tabs 240 wide leave gaps of 30 and reach from -525
    // to 525, inside the 1080-unit reference width.
    const float x = -405 + 270.0f * static_cast<float>(i);
    RectTransform& tab = b.box(std::string("Tab") + tabs[i], {0.5f, 0}, {0.5f, 0}, {x, 150}, {240, 180});
    b.image(tab, Color(1, 1, 1, 0.12f));
    b.text(b.box("TabText", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &tab), tabs[i], 46, white, TextAnchor::kMiddleCenter);
  }
  world.create_object("SampleOverlay").add_component<SampleOverlay>();
  // Comes to 25 here; the overlay is not a widget of the canvas and is not counted.
  return b.widgets();
}

// The size is set on the shared Screen, and nothing here restores the previous one afterwards.
LoadResult<void> save_sample_screen_png(const std::filesystem::path& path, int width, int height) {
  Screen::set_size(width, height);
  World world;
  attach_renderer(world);
  build_sample_screen(world);
  world.step(1.0 / 30);
  return save_png(Screen::frame(), path);
}

}  // namespace engine
