// Prefabs carry the kit and the tester tools with their editor fields.
#include <gtest/gtest.h>

#include "engine/io/prefab.h"
#include "engine/io/type_registry.h"
#include "engine/ui/ui_types.h"
#include "shell/diagnostics/diagnostics_types.h"
#include "shell/diagnostics/screen_capturer.h"
#include "shell/diagnostics/screen_log_printer.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/image_motion.h"
#include "shell/ui_kit/pointer_checkers.h"
#include "shell/ui_kit/ui_kit_types.h"
#include "tests/shell/support/kit_world.h"

namespace Coldfix {
namespace {

// A ref can name a component or an object: 3 is the Layer's RectTransform, 4 the Tools object and
// 5 its Text. The field values are chosen so that a field left unread would show up in the checks
// below. Components listed without fields take part just to prove that their type names are known
// to the registry.
constexpr std::string_view kPrefab = R"({ "root": {
  "id": 1, "name": "Screen",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
  "children": [
    { "id": 2, "name": "Layer", "components": [{"id": 3, "type": "RectTransform"}] },
    { "name": "Item", "components": [
        {"type": "RectTransform"}, {"type": "Image"}, {"type": "CanvasGroup"},
        {"type": "ImageDrager", "fields": {"cellId": 7, "parentPanel": {"ref": 3}, "siblingIndex": 2,
                                           "disableDrag": true, "isForceOutParentPanel": true}} ] },
    { "name": "Region", "components": [{"type": "RectTransform"}, {"type": "PointerRegionChecker"},
                                       {"type": "PointerChecker"}, {"type": "UGUIBounder", "fields": {"state": 3}},
                                       {"type": "ImageSpiner", "fields": {"speed": 90}},
                                       {"type": "UGUIFloatAnim", "fields": {"height": 2, "period": 1}}] },
    { "id": 4, "name": "Tools", "components": [
        {"type": "RectTransform"}, {"id": 5, "type": "Text"},
        {"type": "ScreenCapturer", "fields": {"main": {"ref": 4}, "swh": {"ref": 5}}},
        {"type": "ScreenLogPrinter", "fields": {"textLog": {"ref": 5}}},
        {"type": "VersionScreenLogPrinter"}, {"type": "DebugTool"}, {"type": "FixGameViewScaleBug"}] } ] } })";

class KitTypes : public shell_test::KitWorld {};

TEST_F(KitTypes, PrefabCarriesEveryComponentWithItsFields) {
  // A registry local to the test, so the prefab can use no types beyond those registered here. The
  // three calls come before parsing because the parser has to turn type names into components.
  engine::TypeRegistry types;
  engine::register_ui_types(types);
  RegisterUiKitTypes(types);
  RegisterDiagnosticsTypes(types);
  auto prefab = engine::parse_prefab(kPrefab, types, nullptr);
  // Stops the test here on a parse error, since the next step dereferences the parsed prefab.
  ASSERT_TRUE(prefab) << prefab.error().message;
  auto made = engine::instantiate(*prefab.value(), world());
  ASSERT_TRUE(made) << made.error().message;
  engine::Transform& root = made.value()->transform();

  auto* drager = root.find("Item")->object().get_component<ImageDrager>();
  EXPECT_EQ(drager->cellId, 7);
  // The ref was to a component, and the Layer's RectTransform is also the transform that find()
  // returns, so both pointers must be equal.
  EXPECT_EQ(drager->parentPanel.get(), root.find("Layer"));
  EXPECT_EQ(drager->siblingIndex, 2);
  EXPECT_TRUE(drager->disableDrag);
  EXPECT_TRUE(drager->isForceOutParentPanel);
  engine::SceneObject& region = root.find("Region")->object();
  EXPECT_EQ(region.get_component<UGUIBounder>()->state, 3);
  EXPECT_EQ(region.get_component<ImageSpiner>()->speed, 90);
  EXPECT_EQ(region.get_component<UGUIFloatAnim>()->height, 2);

  engine::SceneObject& tools = root.find("Tools")->object();
  auto* capturer = tools.get_component<ScreenCapturer>();
  // Here the ref resolves to the object itself and not to a component on it.
  EXPECT_EQ(capturer->main.get(), &tools);
  EXPECT_EQ(capturer->swh.get(), tools.get_component<engine::Text>());
  // The capturer and the printer both refer to id 5, so they must end up sharing the same Text
  // instance.
  EXPECT_EQ(tools.get_component<ScreenLogPrinter>()->textLog.get(), tools.get_component<engine::Text>());
  // The printer keeps static state that would outlast this world, so it is cleared before the test
  // ends.
  ScreenLogPrinter::ResetStatics();
}

}  // namespace
}  // namespace Coldfix
