// The interface kit reached from a module compiled for the test: components taken with
// GetComponent<T>, callbacks and fields stored by the module, and the kit calling the
// module back through the real event system.
#include <gtest/gtest.h>

#include "engine/render/render_target.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "shell/scene/scene_markers.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/pointer_checkers.h"
#include "tests/shell/hotfix_host/host_run.h"

namespace Coldfix {
namespace {

// A 400x300 screen: a drag layer over the left 300 pixels, a slot holding a back plate and
// the draggable item, a region at (200, 200) 50x50, a pointer-checked image right of the
// layer at (320, 200) 60x60, and a range marker.
class KitFromModule : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::set_size(400, 300);
    engine::Input::reset();
    canvas_ = run_.world().create_object("Canvas").add_component<engine::Canvas>();
    run_.world().create_object("EventSystem").add_component<engine::EventSystem>();
    widget("Layer", {0, 0, 300, 300});
    slot_ = &widget("Slot", {80, 20, 40, 40});
    widget("Back", {0, 0, 40, 40}, &slot_->transform()).add_component<engine::Image>();
    engine::SceneObject& item = widget("Item", {0, 0, 40, 40}, &slot_->transform());
    item.add_component<engine::Image>();
    item.add_component<engine::CanvasGroup>();
    drager_ = item.add_component<ImageDrager>();
    widget("Region", {200, 200, 50, 50}).add_component<PointerRegionChecker>();
    engine::SceneObject& hover = widget("Hover", {320, 200, 60, 60});
    hover.add_component<engine::Image>();
    hover.add_component<PointerChecker>();
    range_ = run_.world().create_object("Range").add_component<RangeDefinition>();
    run_.install(test::module_bytes("kit.dll"));
    ASSERT_NE(run_.start(), nullptr);
  }
  void TearDown() override { engine::Input::reset(); }

  engine::SceneObject& widget(const std::string& name, engine::Rect rect, engine::Transform* parent = nullptr) {
    engine::SceneObject& object = run_.world().create_object(name, parent != nullptr ? parent : &canvas_->transform());
    object.add_component<engine::RectTransform>()->set_layout({0, 0}, {0, 0}, {0, 0}, {rect.x, rect.y},
                                                              {rect.width, rect.height});
    return object;
  }
  void move(float x, float y) {
    engine::Input::move_mouse({x, y});
    run_.step();
  }
  // Press on the item, drag it inside the layer, release over the region.
  void drag_item() {
    move(100, 40);
    engine::Input::press_mouse_button(0);
    run_.step();
    move(150, 80);
    move(225, 225);
    engine::Input::release_mouse_button(0);
    run_.step();
  }

  test::HostRun run_{true};
  engine::Canvas* canvas_ = nullptr;
  engine::SceneObject* slot_ = nullptr;
  ImageDrager* drager_ = nullptr;
  RangeDefinition* range_ = nullptr;
};

TEST_F(KitFromModule, DragEndCallsTheModuleWithTheDragerWhoseFieldsItStored) {
  EXPECT_EQ(run_.check("BindDrag"), "end=True begin=True");
  EXPECT_EQ(drager_->cellId, 7);
  EXPECT_EQ(drager_->parentPanel.get(), run_.world().find("Layer")->get_component<engine::RectTransform>());
  EXPECT_FALSE(drager_->OnBeginDragCall) << "a null delegate clears the kit's callback";

  drag_item();
  EXPECT_EQ(run_.module_text("Hotfix.Checks", "Result"),
            "ended same=True cell=7 sibling=1 layer=True disabled=False forced=False");
  EXPECT_EQ(drager_->transform().parent(), &slot_->transform())
      << "the end callback runs with the item back in its slot";
  EXPECT_EQ(run_.log().count(engine::LogLevel::error), 0u);
}

TEST_F(KitFromModule, ModuleExceptionInAKitCallbackIsAnErrorLineAndTheDragStillEnds) {
  run_.check("BindFaulty");
  drag_item();
  EXPECT_TRUE(run_.log().contains(engine::LogLevel::error, "System.InvalidOperationException: no drag today"));
  EXPECT_EQ(drager_->transform().parent(), &slot_->transform());
}

TEST_F(KitFromModule, DisableDragSetByTheModuleStopsTheKitsDrag) {
  run_.check("BindDrag");
  run_.check("DisableDrag");
  EXPECT_TRUE(drager_->disableDrag);
  EXPECT_TRUE(drager_->isForceOutParentPanel);
  drag_item();
  EXPECT_EQ(run_.module_text("Hotfix.Checks", "Result"), "end=True begin=True") << "no drag end reached the module";
}

TEST_F(KitFromModule, PointerCrossingsReachTheModulesCallbacksWithTheStateLeft) {
  move(350, 100);  // outside both: the region learns its side
  run_.check("BindPointers");
  move(350, 230);
  move(350, 100);
  move(225, 225);
  move(350, 100);
  EXPECT_EQ(run_.module_text("Hotfix.Checks", "Result"), "enter;exit;region 2;region 1;");
}

TEST_F(KitFromModule, RangeRadiusReadsAndWritesTheMarker) {
  EXPECT_EQ(run_.check("Radius"), "radius 3 -> 5.5");
  EXPECT_EQ(range_->radius, 5.5f);
}

TEST_F(KitFromModule, ObjectWithoutTheComponentGivesNullAndItsFieldsRaiseAsANullWould) {
  EXPECT_EQ(run_.check("MissingDrager"), "found=False null");
}

}  // namespace
}  // namespace Coldfix
