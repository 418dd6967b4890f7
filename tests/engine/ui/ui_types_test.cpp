/*
 * Loads a complete screen from prefab text, draws it, clicks its button and then does the same
 * with a live copy. The type registry links the text to the code: it must know each component name
 * before the prefab is parsed, and the same registry serves the copy. Clicks travel from the input
 * through the button's persistent call to a Counter, whose count shows which object was reached.
 */
#include "engine/ui/ui_types.h"

#include <gtest/gtest.h>

#include "engine/io/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using testing::UiWorld;

// Stands for a game script: the prefab names both the component and its OnSure method by string.
class Counter : public Component {
 public:
  int clicks = 0;
  void OnSure() { ++clicks; }
  const MethodTable* method_table() const override {
    static const MethodTable table = MethodTable{}.add("OnSure", &Counter::OnSure);
    return &table;
  }
};

// References go by id: on_click's ref 2 is the Counter on the root and fill_rect's ref 5 is the
// Fill object. The button covers x 100 to 200 and y 100 to 150. Message comes later in the child
// order, and raycast_target false keeps its text from taking the pointer.
constexpr std::string_view kPrefab = R"({ "root": {
  "id": 1, "name": "Launcher",
  "components": [
    {"type": "RectTransform"}, {"type": "Canvas", "fields": {"sorting_order": 3}},
    {"id": 2, "type": "Counter"} ],
  "children": [
    { "name": "BtnSure",
      "components": [
        {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                             "anchored_position": [100, 100], "size_delta": [100, 50]}},
        {"type": "Image", "fields": {"color": "#FF0000"}},
        {"type": "Button", "fields": {
           "colors": {"normal_color": [0.5, 0.5, 0.5, 1], "fade_duration": 0},
           "on_click": [{"target": {"ref": 2}, "method": "OnSure"}]}} ] },
    { "name": "Bar",
      "components": [
        {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                             "anchored_position": [0, 200], "size_delta": [200, 20]}},
        {"type": "Slider", "fields": {"value": 0.5, "fill_rect": {"ref": 5}, "transition": "None"}} ],
      "children": [
        { "id": 5, "name": "Fill",
          "components": [{"type": "RectTransform", "fields": {"size_delta": [0, 0]}}, {"type": "Image"}] } ] },
    { "name": "Message",
      "components": [
        {"type": "RectTransform", "fields": {"size_delta": [300, 100]}},
        {"type": "Text", "fields": {"text": "更新完成", "font_size": 30, "alignment": "MiddleCenter",
                                    "font_style": "Bold", "raycast_target": false}} ] } ] } })";

class UiTypes : public UiWorld {
 protected:
  void SetUp() override {
    UiWorld::SetUp();
    canvas->object().set_active(false);  // the prefab brings its own canvas
    register_ui_types(types);
    // The name must match the "type" string in the prefab.
    types.add_component<Counter>("Counter");
  }
  TypeRegistry types;
};

TEST_F(UiTypes, PrefabBuildsAWorkingScreen) {
  auto prefab = parse_prefab(kPrefab, types, nullptr);
  ASSERT_TRUE(prefab) << prefab.error().message;
  auto made = instantiate(*prefab.value(), world);
  ASSERT_TRUE(made) << made.error().message;
  SceneObject& root = *made.value();
  EXPECT_EQ(root.get_component<Canvas>()->sorting_order(), 3);
  frame();

  auto* button = root.transform().find("BtnSure")->object().get_component<Button>();
  // The zero fade_duration lets the tint reach its full value in this first frame. Red 1 times the
  // normal colour's 0.5 gives 0.5, which is about 128 on screen.
  EXPECT_NEAR(button->target_graphic()->canvas_renderer()->color().r, 0.5f, 1e-4f);
  EXPECT_NEAR(pixel(150, 120).r, 128, 2) << "red image tinted by the normal colour";
  auto* fill = root.transform().find("Bar/Fill")->object().get_component<RectTransform>();
  // Fill has a zero size_delta, so its width comes from the slider: 0.5 of the 200-pixel bar is
  // 100.
  EXPECT_NEAR(fill->rect().width, 100, 0.01f) << "the slider shows its value from editor data";
  auto* text = root.transform().find("Message")->object().get_component<Text>();
  EXPECT_EQ(text->font_style, FontStyle::kBold);
  EXPECT_GT(text->preferred_height(), 30);

  // Each of these calls runs a frame, so the button sees the pointer arrive, go down and come up
  // in turn.
  move(150, 120);
  press();
  release();
  EXPECT_EQ(root.get_component<Counter>()->clicks, 1) << "the persistent call reached the named method";

  // A live copy calls its own counter.
  auto copy = instantiate(root, nullptr, types);
  ASSERT_TRUE(copy) << copy.error().message;
  // The copy has its button in the same place, so the original is switched off to leave the click
  // to the copy. Had the copied call kept its old target, the original's count would rise to 2.
  root.set_active(false);
  frame();
  move(150, 121);
  press();
  release();
  EXPECT_EQ(copy.value()->get_component<Counter>()->clicks, 1);
  EXPECT_EQ(root.get_component<Counter>()->clicks, 1);
}

}  // namespace
}  // namespace engine
