/*
 * Feeds simulated pointer moves, presses and releases to buttons and a slider on a test canvas,
 * and checks the tint, sprite, click count or value that results. Pointer input travels from the
 * fixture through the event system to the widget, which updates its graphic. Sprites, selection
 * and slider values can be read straight after an input, while tints fade over time and need
 * settle() first. The last test measures text and uses no pointer at all.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using testing::UiWorld;

// Adds one white 100 by 50 button at (100, 100) to the base fixture, so the point (150, 120) used
// throughout is inside it.
class Buttons : public UiWorld {
 protected:
  void SetUp() override {
    // The base must run first: it prepares the canvas that image() puts the button on.
    UiWorld::SetUp();
    graphic = image("Button", Rect(100, 100, 100, 50), Color::white());
    button = graphic->object().add_component<Button>();
    button->on_click().add_listener([this] { ++clicks; });
  }
  // Lets fades finish.
  void settle() {
    for (int i = 0; i < 10; ++i) frame();
  }
  // Reads the colour on the canvas renderer, where the fade is applied, and not the image's own
  // colour, which stays white.
  Color tint() const { return graphic->canvas_renderer()->color(); }

  Image* graphic = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

void expect_color(Color got, Color want, const char* state) {
  EXPECT_NEAR(got.r, want.r, 1e-3f) << state;
  EXPECT_NEAR(got.g, want.g, 1e-3f) << state;
  EXPECT_NEAR(got.b, want.b, 1e-3f) << state;
  EXPECT_NEAR(got.a, want.a, 1e-3f) << state;
}

TEST_F(Buttons, ColourTintShowsNormalPressedAndDisabledColours) {
  ColorBlock colors;
  colors.normal_color = Color(1, 1, 1, 1);
  colors.pressed_color = Color(0.5f, 0.5f, 0.5f, 1);
  colors.disabled_color = Color(0.2f, 0.2f, 0.2f, 0.5f);
  colors.highlighted_color = Color(0.9f, 0.9f, 1, 1);
  colors.color_multiplier = 1;
  colors.fade_duration = 0.1f;
  button->set_colors(colors);
  settle();
  expect_color(tint(), colors.normal_color, "normal");

  move(150, 120);
  settle();
  expect_color(tint(), colors.highlighted_color, "highlighted");
  press();
  // Read right after the press, without settle(), to catch the fade part-way between the
  // highlighted 0.9 and the pressed 0.5.
  const Color halfway = tint();
  EXPECT_GT(halfway.r, 0.5f) << "the change fades over 0.1 s, not at once";
  settle();
  expect_color(tint(), colors.pressed_color, "pressed");
  release();
  EXPECT_EQ(clicks, 1);

  button->set_interactable(false);
  settle();
  expect_color(tint(), colors.disabled_color, "disabled");
  press();
  release();
  EXPECT_EQ(clicks, 1) << "a disabled button does not click";

  // The drawn pixels carry the tint.
  EXPECT_NEAR(pixel(150, 120).r, 0.2 * 0.5 * 255, 3);
}

TEST_F(Buttons, ColourMultiplierScalesTheStateColour) {
  ColorBlock colors;
  colors.normal_color = Color(0.4f, 0.4f, 0.4f, 1);
  // The multiplier applies to alpha too and the result is not clamped: 0.4 becomes 0.8 and alpha 1
  // becomes 2. With no fade, a single frame is enough to see it.
  colors.color_multiplier = 2;
  colors.fade_duration = 0;
  button->set_colors(colors);
  frame();
  expect_color(tint(), Color(0.8f, 0.8f, 0.8f, 2), "multiplied");
}

TEST_F(Buttons, CanvasGroupThatIsNotInteractableDisablesTheButton) {
  // The group sits on the canvas object, above the button. The button's own interactable flag is
  // never touched, so the disabled state has to come from the ancestor.
  auto* group = canvas->object().add_component<CanvasGroup>();
  group->interactable = false;
  settle();
  EXPECT_EQ(button->current_selection_state(), Selectable::SelectionState::disabled);
  move(150, 120);
  press();
  release();
  EXPECT_EQ(clicks, 0);
}

TEST_F(Buttons, SpriteSwapShowsTheStateSprites) {
  auto texture = std::make_shared<Texture2D>(4, 4);
  auto normal = Sprite::from_texture(texture);
  // All three sprites share one texture, so the comparisons below tell sprite objects apart and
  // not pictures.
  auto pressed = Sprite::from_texture(texture);
  auto disabled = Sprite::from_texture(texture);
  graphic->set_sprite(normal);
  button->set_transition(Selectable::Transition::sprite_swap);
  button->set_sprite_state(SpriteState{{}, nullptr, pressed, nullptr, disabled});
  move(150, 120);
  EXPECT_EQ(graphic->active_sprite(), normal) << "no highlighted sprite: the image's own";
  press();
  EXPECT_EQ(graphic->active_sprite(), pressed);
  // The pointer is still over the button, so it returns to the highlighted state, which has no
  // sprite and falls back to the image's own again.
  release();
  EXPECT_EQ(graphic->active_sprite(), normal);
  button->set_interactable(false);
  EXPECT_EQ(graphic->active_sprite(), disabled);
  EXPECT_EQ(graphic->sprite(), normal) << "the sprite itself is left alone";
}

// A derived button runs the base handling first, then its own.
class CountingButton : public Button {
 public:
  std::vector<std::string> seen;
  void on_pointer_down(PointerEventData& event) override {
    Button::on_pointer_down(event);
    // Asks for the state that the base handler sets. Calling the base after this line would record
    // "down before base" instead.
    seen.push_back(is_pointer_down() ? "down after base" : "down before base");
  }
};

TEST_F(Buttons, DerivedHandlersExtendTheBase) {
  Image* other = image("Other", Rect(300, 200, 50, 50), Color::white());
  auto* derived = other->object().add_component<CountingButton>();
  move(320, 220);
  press();
  release();
  EXPECT_EQ(derived->seen, (std::vector<std::string>{"down after base"}));
  EXPECT_EQ(events->current_selected_game_object(), &other->object()) << "a press selects";
  // The point (5, 5) lies outside both buttons, so the press hits nothing selectable.
  move(5, 5);
  press();
  EXPECT_EQ(events->current_selected_game_object(), nullptr) << "a press elsewhere clears the selection";
}

TEST_F(Buttons, SliderValueDrivesItsFillAndFollowsThePointer) {
  SceneObject& track = widget("Slider", Rect(0, 200, 200, 20));
  track.add_component<Image>()->set_color(Color::gray());
  auto* slider = track.add_component<Slider>();
  SceneObject& fill_area = world.create_object("Fill Area", &track.transform());
  // Anchors at opposite corners with no extra size make the area cover the whole track, so a
  // fraction of the area equals the same fraction of the track's 200 units.
  fill_area.add_component<RectTransform>()->set_layout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Image* fill = image("Fill", Rect(0, 0, 0, 0), Color::green(), &fill_area.transform());
  fill->set_raycast_target(false);
  // Starts with no width, with both anchors on the left edge. The slider gives it its width: a
  // value of 0.25 makes it 0.25 * 200 = 50.
  fill->rect_transform().set_layout({0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  slider->set_fill_rect(&fill->rect_transform());
  std::vector<float> values;
  slider->on_value_changed().add_listener([&](float v) { values.push_back(v); });

  slider->set_value(0.25f);
  EXPECT_NEAR(fill->rect_transform().rect().width, 50, 0.01f);
  slider->set_value(7);
  EXPECT_FLOAT_EQ(slider->value(), 1) << "clamped";
  slider->set_value_without_notify(0.5f);
  // The listener sees the clamped 1 and not the 7 that was passed in, and the silent 0.5 does not
  // appear.
  EXPECT_EQ(values, (std::vector<float>{0.25f, 1}));

  move(150, 210);
  press();
  // The pointer position along the track gives the value: 150 / 200 = 0.75, and while still held,
  // 40 / 200 = 0.2.
  EXPECT_NEAR(slider->value(), 0.75f, 0.01f);
  move(40, 210);
  EXPECT_NEAR(slider->value(), 0.2f, 0.01f);
  release();
}

TEST_F(Buttons, TextPreferredHeightFollowsItsLines) {
  SceneObject& box = widget("Message", Rect(0, 0, 300, 100));
  auto* text = box.add_component<Text>();
  text->font_size = 30;
  text->set_text("新版本已下载完成");
  const float one = text->preferred_height();
  text->set_text("新版本已下载完成\n是否立即安装？");
  const float two = text->preferred_height();
  EXPECT_GT(one, 25.0f);
  // A line break must add exactly one line height of the font at size 30, with nothing extra per
  // paragraph.
  EXPECT_NEAR(two - one, text->font()->metrics(30).line_height, 1.0f);
  // A line longer than the box wraps and is taller still.
  text->set_text("新版本已下载完成，是否立即安装新版本并重新启动游戏？");
  EXPECT_GT(text->preferred_height(), one * 1.5f);
  // The preferred width is that of the unwrapped line, so it may exceed the box's 300, while the
  // preferred height above takes wrapping at that width into account.
  EXPECT_GT(text->preferred_width(), 300.0f);
}

}  // namespace
}  // namespace engine
