/*
 * Drives the debug overlay frame by frame in a test world and calls its button handler directly,
 * then checks a component that aims a character's head and hands. A stored preference decides
 * whether the overlay shows; while shown, it counts frames and writes the rate and a settings
 * description into its text child. The overlay instance, the configuration and the quality
 * settings are static and outlive a test, so the fixture clears the first two and tests that
 * change the description's settings reset the quality values themselves.
 */
#include "shell/diagnostics/debug_tool.h"
#include "shell/diagnostics/tester.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/quality_settings.h"
#include "shell/boot/app_config.h"
#include "shell/updater/update_statics.h"
#include "tests/shell/support/kit_world.h"

namespace Coldfix {
namespace {

class Overlay : public shell_test::KitWorld {
 protected:
  void SetUp() override {
    KitWorld::SetUp();
    // Cleared before and after each test, so that no test starts with an overlay or configuration
    // left by another.
    DebugTool::inst = engine::Handle<DebugTool>();
    AppConfig::inst.reset();
  }
  void TearDown() override {
    DebugTool::inst = engine::Handle<DebugTool>();
    AppConfig::inst.reset();
    KitWorld::TearDown();
  }

  // The overlay object with its child "FPS" and the text widget on it.
  DebugTool* overlay() {
    engine::SceneObject& root = widget("DebugTool", engine::Rect(0, 0, 400, 300));
    fps_text = widget("FPS", engine::Rect(0, 0, 400, 300), &root.transform()).add_component<engine::Text>();
    // The component is added last, when the "FPS" child it needs and the text on it already exist.
    return root.add_component<DebugTool>();
  }

  engine::Text* fps_text = nullptr;
};

TEST_F(Overlay, ShownOnlyWhenOpenGMIsOne) {
  struct Case {
    const char* label;
    int stored;  // -1: not stored
    bool shown;
  };
  // The order of the rows matters: a stored value stays in the preferences for the rows after it,
  // so "missing" has to come first.
  const Case cases[] = {{"missing", -1, false}, {"0", 0, false}, {"2", 2, false}, {"1", 1, true}};
  for (const Case& c : cases) {
    if (c.stored >= 0) app->preferences().set_int("OpenGM", c.stored);
    DebugTool* tool = overlay();
    frames(60);
    ASSERT_TRUE(tool->main) << c.label;
    EXPECT_EQ(tool->main->active_self(), c.shown) << c.label;
    // The counter returns to 0 whenever a second is complete, so a filled FPS text counts as proof
    // of counting too.
    EXPECT_EQ(tool->frame != 0 || !tool->FPS.empty(), c.shown) << c.label << ": counts only while shown";
    EXPECT_EQ(DebugTool::inst.get(), tool);
    world().destroy(tool->object());
    frame();
  }
}

TEST_F(Overlay, FrameRateLineHasOneDecimalAfterEachSecond) {
  app->preferences().set_int("OpenGM", 1);
  DebugTool* tool = overlay();
  tool->qualitySetting = "block";
  // With this step 45 frames take 1.02 s and 44 take about 0.997 s, just under a second. The 45th
  // frame therefore triggers the update, and 45 / 1.02 = 44.1.
  frame(1.02 / 45);  // the first frame only starts the component
  // Starting from zero keeps the frame that started the component out of the count.
  tool->frame = 0;
  tool->time = 0;
  for (int i = 0; i < 44; ++i) frame(1.02 / 45);
  EXPECT_EQ(fps_text->text(), "\nblock") << "empty top line during the first second";
  frame(1.02 / 45);
  EXPECT_EQ(tool->FPS, "FPS：44.1");
  EXPECT_EQ(fps_text->text(), "FPS：44.1\nblock");
  EXPECT_EQ(tool->frame, 0);
  EXPECT_EQ(tool->time, 0.0f);

  // Hidden, it counts nothing; shown again, it goes on from the values it had.
  frames(4, 0.125);
  tool->main->set_active(false);
  frames(20, 0.125);
  EXPECT_EQ(tool->frame, 4);
  tool->main->set_active(true);
  frames(3, 0.125);
  EXPECT_EQ(tool->FPS, "FPS：44.1");
  frame(0.125);
  EXPECT_EQ(tool->FPS, "FPS：8.0");
}

TEST_F(Overlay, QualityButtonsStepThroughTheirCycles) {
  DebugTool* tool = overlay();
  frame();
  using engine::QualitySettings;
  struct Cycle {
    int tag;
    int start;
    std::vector<int> steps;
    int (*read)();
    void (*write)(int);
  };
  // The expected levels run from 1 to the last one and then wrap to 0, so the test follows the
  // number of quality names.
  const int last_level = static_cast<int>(QualitySettings::names().size()) - 1;
  std::vector<int> levels;
  for (int level = 1; level <= last_level; ++level) levels.push_back(level);
  levels.push_back(0);
  // Pixel lights wrap from 4 to 1 and never return to 0, while the other settings do. Values
  // outside a cycle are covered as well: anti-aliasing 1 continues with 2, and a texture limit of
  // 7 goes back to 0.
  const Cycle cycles[] = {
      {0, 0, levels, QualitySettings::quality_level, QualitySettings::set_quality_level},
      {1, 0, {1, 2, 3, 4, 1}, QualitySettings::pixel_light_count, QualitySettings::set_pixel_light_count},
      {2, 0, {2, 4, 8, 0}, QualitySettings::anti_aliasing, QualitySettings::set_anti_aliasing},
      {2, 1, {2, 4, 8, 0}, QualitySettings::anti_aliasing, QualitySettings::set_anti_aliasing},
      {3, 0, {1, 2, 3, 0}, QualitySettings::master_texture_limit, QualitySettings::set_master_texture_limit},
      {3, 7, {0}, QualitySettings::master_texture_limit, QualitySettings::set_master_texture_limit},
  };
  for (const Cycle& c : cycles) {
    c.write(c.start);
    for (int expected : c.steps) {
      tool->OnClickChange(c.tag);
      EXPECT_EQ(c.read(), expected) << "tag " << c.tag << " from " << c.start;
    }
  }
  // After a reset, the unknown tags 4 and -1 must leave all four settings at their defaults.
  QualitySettings::reset();
  tool->OnClickChange(4);
  tool->OnClickChange(-1);
  EXPECT_EQ(QualitySettings::quality_level(), 2);
  EXPECT_EQ(QualitySettings::pixel_light_count(), 1);
  EXPECT_EQ(QualitySettings::anti_aliasing(), 0);
  EXPECT_EQ(QualitySettings::master_texture_limit(), 0);
  EXPECT_EQ(tool->call_method("OnClickChange", 2), engine::CallStatus::called) << "bound to the buttons by name";
  EXPECT_EQ(QualitySettings::anti_aliasing(), 2);
}

TEST_F(Overlay, DescriptionIsBuiltAtStartAndOnUpdateSettingOnly) {
  DebugTool::UpdateSetting();  // no overlay alive: nothing happens
  AppConfig::inst = std::make_shared<AppConfig>();
  app->preferences().set_string("_PrefBranch_", "debug");
  // A limit of 5 lies outside the button cycle and is printed as a number, whereas 0 is printed as
  // "FullRes".
  engine::QualitySettings::set_master_texture_limit(5);
  DebugTool* tool = overlay();
  frame();
  EXPECT_EQ(tool->qualitySetting, "debug\ndef\n" + VersionUpdaterStatics::serverVersion + "\nQualityLevel：" +
                                      engine::QualitySettings::current_level_name() +
                                      "\nPixelLightCount：1\nAntiAliasing：x0\nTextureQuality：5");
  // The click takes the limit from 5 to 0, but the description keeps the old text until
  // UpdateSetting is called.
  tool->OnClickChange(3);
  EXPECT_NE(tool->qualitySetting.find("TextureQuality：5"), std::string::npos) << "buttons do not rebuild it";
  DebugTool::UpdateSetting();
  EXPECT_NE(tool->qualitySetting.find("TextureQuality：FullRes"), std::string::npos);
  engine::QualitySettings::reset();
}

TEST_F(Overlay, WithoutItsFpsChildItLogsAndStaysOff) {
  // The overlay is switched on, so staying off can only be due to the missing child.
  app->preferences().set_int("OpenGM", 1);
  auto* bare = world().create_object("Bare").add_component<DebugTool>();
  frames(60);
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "no child \"FPS\""));
  EXPECT_FALSE(bare->main);
  EXPECT_EQ(bare->frame, 0);
  EXPECT_FALSE(DebugTool::inst);

  engine::SceneObject& root = world().create_object("NoText");
  // This time the child exists but has no text widget, which is refused in the same way. Each
  // faulty overlay logs one error, not one per frame, so the total is two.
  world().create_object("FPS", &root.transform());
  auto* textless = root.add_component<DebugTool>();
  frames(60);
  EXPECT_FALSE(textless->main);
  EXPECT_EQ(log->count(engine::LogLevel::error), 2u);
}

}  // namespace
}  // namespace Coldfix

namespace Coldfix {
namespace {

class TesterIk : public shell_test::KitWorld {};

TEST_F(TesterIk, HeadAndHandsFollowTheTarget) {
  engine::SceneObject& character = world().create_object("Character");
  auto* animator = character.add_component<engine::Animator>();
  auto* tester = character.add_component<Tester>();
  engine::SceneObject& target = world().create_object("Target");
  target.transform().set_position({1, 2, 3});
  tester->animator = animator;
  tester->lookat = &target.transform();
  // The callback is called by hand, so the result does not depend on stepping the animator. Both
  // hands and the gaze get the target position at full weight, and the foot stays at 0.
  tester->on_animator_ik(0);
  EXPECT_EQ(animator->look_at_weight(), 1.0f);
  EXPECT_EQ(animator->look_at_position(), (engine::Vector3{1, 2, 3}));
  for (const engine::IkGoal hand : {engine::IkGoal::left_hand, engine::IkGoal::right_hand}) {
    EXPECT_EQ(animator->ik_position(hand), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(animator->ik_position_weight(hand), 1.0f);
  }
  EXPECT_EQ(animator->ik_position_weight(engine::IkGoal::left_foot), 0.0f);

  // Without a target, repeated calls must log a single error, since this callback can run very
  // often.
  tester->lookat = engine::Handle<engine::Transform>();
  tester->on_animator_ik(0);
  tester->on_animator_ik(0);
  EXPECT_EQ(log->count(engine::LogLevel::error), 1u);
}

}  // namespace
}  // namespace Coldfix
