// The demo map as the demo module opens it: the published map bundle in the persistent
// folder, the demo module's entry, then scripted drags and wheel steps through the real
// input on the virtual clock; and the bundle members' failures as a module meets them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/render/render_target.h"
#include "engine/ui/input.h"
#include "tests/shell/hotfix_host/host_run.h"

namespace Coldfix {
namespace {

class DemoMapFromModule : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::set_size(540, 960);
    // Input is static state shared by the tests in this process, so it is reset before and after
    // each one; a button left down would otherwise carry over.
    engine::Input::reset();
  }
  void TearDown() override { engine::Input::reset(); }

  void start(bool with_bundle) {
    // The bundle has to be in the folder before the start, since the module loads it from its
    // entry call.
    if (with_bundle) run_.install_demo_map();
    run_.install(tools::test::read_file(DEMO_MODULE));
    ASSERT_NE(run_.start(), nullptr);
  }
  // An object of the map by its path under the root, active or not.
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* map = run_.world().find("DemoMap");
    engine::Transform* found = map != nullptr ? map->transform().find(path) : nullptr;
    if (found == nullptr) ADD_FAILURE() << path << " not found";
    return found->object();
  }
  engine::Vector3 position(const std::string& path) { return object(path).transform().position(); }
  bool shown(const std::string& path) { return object(path).active_in_hierarchy(); }

  // A drag with the right button from (x0, y) to (x1, y), one frame per step.
  void pan(float x0, float x1, float y, int steps) {
    // The pointer gets a frame at x0 before the button goes down, so the jump to the starting
    // point is not part of the drag. The press and the release have frames of their own without
    // movement, which leaves exactly `steps` moving frames, the last one at x1.
    engine::Input::move_mouse({x0, y});
    run_.step();
    engine::Input::press_mouse_button(1);
    run_.step();
    for (int i = 1; i <= steps; ++i) {
      engine::Input::move_mouse({x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(steps), y});
      run_.step();
    }
    engine::Input::release_mouse_button(1);
    run_.step();
  }
  void zoom_in(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine::Input::scroll(1);
      run_.step();
    }
  }

  test::HostRun run_{true};
};

TEST_F(DemoMapFromModule, ScriptedInputMovesTheCameraTheMarkersFollowItsViewAndTheBeaconReportsInOrder) {
  start(true);
  ASSERT_NE(run_.world().find("DemoMap"), nullptr);
  // Taken after loading, when frames have already run, so the later check measures travel from
  // here and not from the place stored in the map.
  const engine::Vector3 wagon_start = position("Wagon");
  run_.step(3);
  EXPECT_TRUE(shown("Markers/MarkerEast")) << "in view at the start";
  EXPECT_FALSE(shown("Markers/MarkerWest")) << "left of the view at the start: culled on the first frame";

  const engine::Vector3 before = position("MapCamera");
  pan(200, 350, 480, 15);  // 10 px a frame: "Mouse X" 1, times MoveSpeed 10 and 1/30 s
  const engine::Vector3 panned = position("MapCamera");
  // The fifteen moving frames slide the camera 10/30 each, 5 units in all. Height and depth must
  // stay as they were, so the pan is purely sideways.
  EXPECT_NEAR(panned.x, before.x - 15 * 1.0f * 10 / 30, 0.01f) << "dragging right slides the camera left";
  EXPECT_NEAR(panned.y, before.y, 1e-4f);
  EXPECT_NEAR(panned.z, before.z, 1e-4f);
  EXPECT_FALSE(shown("Markers/MarkerEast")) << "out of the panned view";
  EXPECT_TRUE(shown("Markers/MarkerWest")) << "in the panned view";

  zoom_in(8);
  const engine::Vector3 zoomed = position("MapCamera");
  const engine::Vector3 forward = object("MapCamera").transform().forward();
  const engine::Vector3 step = zoomed - panned;
  // The move is split into its part along the view and the remainder. The first must be 8 * 15 /
  // 30 = 4 units; the second must be about zero, which rules out sideways drift.
  EXPECT_NEAR(engine::Vector3::dot(step, forward), 8 * 15.0f / 30, 0.01f) << "each wheel frame: ZoomSpeed x dt";
  EXPECT_NEAR((step - forward * engine::Vector3::dot(step, forward)).magnitude(), 0, 1e-3f) << "along its view";

  // One more virtual second. The bounds on x leave room for the frames already spent panning and
  // zooming, while the steady z shows that the wagon has not turned off the first leg.
  run_.step(30);
  const engine::Vector3 wagon = position("Wagon");
  EXPECT_GT(wagon.x, wagon_start.x + 1) << "the wagon drives along the road's first leg";
  EXPECT_LT(wagon.x, 3.0f) << "still on that leg";
  EXPECT_NEAR(wagon.z, wagon_start.z, 0.05f);

  EXPECT_EQ(run_.module_text("Hotfix.BeaconReport", "Reports"), "started, completed");
  std::vector<std::string> reports;
  for (const std::string& line : run_.module_lines())
    if (line.starts_with("map: ")) reports.push_back(line);
  // Comparing the whole list also catches a report that is missing or comes twice, not just one
  // out of order.
  EXPECT_EQ(reports, (std::vector<std::string>{"map: DemoMap loaded from map_demo.ab", "map: beacon animation started",
                                               "map: beacon state entered", "map: beacon animation completed",
                                               "map: beacon state played to its end"}));
  EXPECT_EQ(run_.log().count(engine::LogLevel::error), 0u);
}

TEST_F(DemoMapFromModule, WithoutTheBundleTheModuleSaysSoAndStartsTheRest) {
  start(false);
  run_.step(2);
  EXPECT_EQ(run_.world().find("DemoMap"), nullptr);
  bool reported = false;
  // The start of the line and the file name are matched separately because the temporary folder's
  // path, which differs between runs, may stand between them.
  for (const std::string& line : run_.lines())
    reported = reported ||
               (line.starts_with("error: AssetBundle.LoadFromFile(") && line.find("map_demo.ab") != std::string::npos);
  EXPECT_TRUE(reported);
  const std::vector<std::string> lines = run_.module_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "board first frame"), lines.end()) << "the rest of the start ran";
}

TEST(ModuleBundles, MissingFilesAndPrefabsAreErrorLinesAndAnUnloadedBundleRaisesInTheModule) {
  test::HostRun run;
  run.install_demo_map();
  run.install(test::module_bytes("bundles.dll"));
  ASSERT_NE(run.start(), nullptr);
  EXPECT_EQ(run.check("Load", "absent.ab"), "no bundle");
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, (run.persistent() / "absent.ab").string()));
  // One call covers three steps: the unknown prefab gives null, DemoMap is instantiated, and using
  // the bundle after its unload raises an exception whose message the module returns.
  EXPECT_EQ(run.check("Load", "map_demo.ab"), "missing=True map=DemoMap after unload: the asset bundle is not loaded");
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "AssetBundle.InstantiatePrefab(\"NoSuchPrefab\")"));
  // The instance outlives its bundle: unloading does not take the created map out of the world.
  EXPECT_NE(run.world().find("DemoMap"), nullptr);
}

}  // namespace
}  // namespace Coldfix
