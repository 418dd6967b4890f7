/*
 * Drives an Animator through a World in fixed time steps and checks the sprites it shows, the
 * callbacks it makes and the input it refuses. The fixture builds controllers from JSON, with
 * clips made in memory, and a registered behaviour writes state callbacks into a log shared
 * through a global pointer. Since the first step enters the default state at time 0, n steps leave
 * it n - 1 steps in, which the expected numbers rely on. The last test loads the same kinds of
 * documents from a folder and from a bundle instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_format.h"
#include "engine/io/resources.h"
#include "engine/render/render_assets.h"
#include "engine/scene/sprite_renderer.h"

namespace engine {
namespace {

// Behaviours are made by registered name and get no reference to the test, so they reach its log
// through this pointer. It is set only between SetUp and TearDown, and note() does not check it
// for null.
std::vector<std::string>* journal = nullptr;

// Writes every call it gets, with the state's normalized time.
struct JournalBehaviour : StateBehaviour {
  // Entries read like "walk enter 0.00"; two decimals keep them comparable as exact text.
  void note(const char* what, const StateProgress& state) {
    char time[16];
    std::snprintf(time, sizeof time, "%.2f", state.normalized_time);
    journal->push_back(std::string(state.name) + " " + what + " " + time);
  }
  void on_state_enter(Animator&, const StateProgress& state, int) override { note("enter", state); }
  void on_state_update(Animator&, const StateProgress& state, int) override { note("update", state); }
  void on_state_exit(Animator&, const StateProgress& state, int) override { note("exit", state); }
};

// Sits on the animator's object and answers its IK callback by setting goals on that animator.
// Only the look-at and the two hands are set, which leaves the feet to show the untouched default.
struct LookAtTarget : Component, AnimatorIkReceiver {
  Vector3 target{1, 2, 3};
  std::vector<int> layers;
  void on_animator_ik(int layer) override {
    layers.push_back(layer);
    auto* animator = get_component<Animator>();
    animator->set_look_at_weight(1);
    animator->set_look_at_position(target);
    for (IkGoal goal : {IkGoal::left_hand, IkGoal::right_hand}) {
      animator->set_ik_position(goal, target);
      animator->set_ik_position_weight(goal, 1);
    }
  }
};

// The texture's content does not matter; the name is what the tests compare to tell which frame is
// shown.
std::shared_ptr<Sprite> numbered_sprite(int number) {
  auto sprite = Sprite::from_texture(std::make_shared<Texture2D>(1, 1));
  sprite->set_name("frame" + std::to_string(number));
  return sprite;
}

// A clip of four sprite frames at 4 per second (1 s), looping.
std::shared_ptr<AnimClip> four_frames(bool loop) {
  // Four frames at 4 per second last one second, so normalized time equals seconds played and a
  // step of 0.25 moves on by exactly one frame.
  auto clip = std::make_shared<AnimClip>();
  clip->frame_rate = 4;
  clip->loop = loop;
  for (int i = 0; i < 4; ++i) clip->sprites.push_back(numbered_sprite(i));
  clip->set_name(loop ? "walk" : "once");
  return clip;
}

class AnimatorWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = &log;
    // Has to come before a controller is read, because the reader asks has_state_behaviour about
    // each behaviour name.
    register_state_behaviour<JournalBehaviour>("Journal");
  }
  void TearDown() override { journal = nullptr; }

  std::shared_ptr<AnimatorController> controller(std::string_view json) {
    // The reader resolves clip names through the first callback and checks behaviour names through
    // the second. Any clip other than "walk" and "once" is an error, as a missing asset would be.
    auto read = read_animator_controller(
        json, "test",
        [](std::string_view clip) -> LoadResult<std::shared_ptr<AnimClip>> {
          if (clip == "walk") return four_frames(true);
          if (clip == "once") return four_frames(false);
          return load_error(LoadErrorCode::kNotFound, "no clip \"" + std::string(clip) + "\"");
        },
        [](std::string_view behaviour) { return has_state_behaviour(behaviour); });
    // A refused document fails the test with the reader's message but does not stop it here; the
    // caller then gets a null controller.
    EXPECT_TRUE(read) << read.error().message;
    return read ? read.value() : nullptr;
  }
  // Also points renderer at the new object's sprite renderer, which shown() reads, so this must
  // run before shown().
  Animator& animated(std::string_view json) {
    SceneObject& object = world.create_object("hero");
    renderer = object.add_component<SpriteRenderer>();
    Animator* animator = object.add_component<Animator>();
    animator->set_controller(controller(json));
    return *animator;
  }
  std::string shown() const { return renderer->sprite ? renderer->sprite->name() : "none"; }

  World world;
  SpriteRenderer* renderer = nullptr;
  std::vector<std::string> log;
};

// "walk" loops and goes to "done" while P is true. The "*" transition leads from any state to
// "once" when Hit is triggered. "done" has no clip, and ik_pass turns on the callback that
// LookAtTarget receives.
constexpr std::string_view kWalkAndDone = R"({
  "parameters": [{"name": "P", "type": "bool"}, {"name": "Hit", "type": "trigger"}],
  "layers": [{"name": "Base", "default_state": "walk", "ik_pass": true,
    "states": [{"name": "walk", "clip": "walk", "behaviours": ["Journal"]},
               {"name": "once", "clip": "once", "behaviours": ["Journal"]},
               {"name": "done", "behaviours": ["Journal"]}],
    "transitions": [{"from": "walk", "to": "done", "conditions": [{"parameter": "P", "mode": "if"}]},
                    {"from": "*", "to": "once", "conditions": [{"parameter": "Hit", "mode": "if"}]}]}]})";

TEST_F(AnimatorWorld, ALoopingStateRunsPastOneAndShowsItsFrames) {
  Animator& animator = animated(kWalkAndDone);
  std::vector<std::string> frames;
  for (int i = 0; i < 7; ++i) {
    world.step(0.25);
    frames.push_back(shown());
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"frame0", "frame1", "frame2", "frame3", "frame0", "frame1", "frame2"}))
      << "entered at 0 on the first update, then a frame every quarter second";
  // Seven steps, the first of them at time 0, give 6 * 0.25 = 1.5. The normalized time of a loop
  // is not wrapped; its fraction 0.5 picks frame 0.5 * 4 = 2.
  const StateProgress state = animator.current_state(0);
  EXPECT_TRUE(state.is_name("walk"));
  EXPECT_FLOAT_EQ(state.normalized_time, 1.5f);
  EXPECT_TRUE(state.loop);
  const auto clips = animator.current_clips(0);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip->name(), "walk");

  animator.set_speed(0);
  world.step(0.25);
  EXPECT_EQ(shown(), "frame2") << "speed 0 holds the frame";
  // At double speed the step adds 0.5, so time goes from 1.5 to 2.0 and the loop is back at its
  // first frame.
  animator.set_speed(2);
  world.step(0.25);
  EXPECT_EQ(shown(), "frame0");
  // Were it still running, this step would reach 2.5 and show frame2.
  animator.set_enabled(false);
  world.step(0.25);
  EXPECT_EQ(shown(), "frame0") << "a disabled animator stands still";
}

TEST_F(AnimatorWorld, ABoolParameterFiresItsTransitionWithExitBeforeEnter) {
  Animator& animator = animated(kWalkAndDone);
  world.step(0.25);
  world.step(0.25);
  // Set between steps, so it takes effect in the next one. There "walk" first advances to 0.50,
  // then exits, and "done" enters and updates at 0 within the same step.
  animator.set_bool("P", true);
  EXPECT_TRUE(animator.get_bool("P"));
  world.step(0.25);
  world.step(0.25);
  EXPECT_EQ(log, (std::vector<std::string>{"walk enter 0.00", "walk update 0.00", "walk update 0.25", "walk exit 0.50",
                                           "done enter 0.00", "done update 0.00", "done update 0.25"}));
  EXPECT_TRUE(animator.current_state(0).is_name("done"));
  // The state has no clip, so there is none to report.
  EXPECT_TRUE(animator.current_clips(0).empty());

  // A trigger goes from any state once and is consumed; the clip that does not loop holds
  // its last frame while its normalized time goes on.
  log.clear();
  animator.set_trigger("Hit");
  // The first step takes "done" from 0.25 to 0.50 and leaves it, entering "once" at 0. The other
  // five add 5 * 0.25 = 1.25, past the clip's end. An unconsumed trigger could enter "once" again,
  // which the count of 1 rules out.
  for (int i = 0; i < 6; ++i) world.step(0.25);
  EXPECT_EQ(log.front(), "done exit 0.50");
  EXPECT_EQ(std::count(log.begin(), log.end(), "once enter 0.00"), 1);
  EXPECT_EQ(shown(), "frame3");
  EXPECT_FLOAT_EQ(animator.current_state(0).normalized_time, 1.25f);
  EXPECT_FALSE(animator.current_state(0).loop);
}

TEST_F(AnimatorWorld, PlayEntersAStateByNameAtANormalizedTime) {
  Animator& animator = animated(kWalkAndDone);
  world.step(0.25);
  // The request is carried out by the next step, which enters at 0.5 without adding its own 0.25,
  // hence frame 0.5 * 4 = 2. The old visit also exits at 0.00, so it was not advanced first.
  EXPECT_TRUE(animator.play("walk", -1, 0.5f));
  world.step(0.25);
  EXPECT_EQ(shown(), "frame2");
  EXPECT_FLOAT_EQ(animator.current_state(0).normalized_time, 0.5f);
  EXPECT_EQ(log.back(), "walk update 0.50");
  EXPECT_EQ(std::count(log.begin(), log.end(), "walk exit 0.00"), 1) << "playing the current state re-enters it";

  // Captures the log from here on, so that the refusals below can be checked by their messages.
  auto sink = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(sink);
  EXPECT_FALSE(animator.play("fly"));
  EXPECT_TRUE(sink->contains(LogLevel::error, "no state \"fly\""));
  // The controller has a single layer, so index 3 is out of range, while -1 was accepted above.
  EXPECT_FALSE(animator.play("walk", 3));
  animator.set_bool("Missing", true);
  EXPECT_TRUE(sink->contains(LogLevel::warning, "no bool parameter \"Missing\""));
  // P exists but is a bool; setting it through another type's setter is refused just like a
  // missing name.
  animator.set_integer("P", 3);
  EXPECT_TRUE(sink->contains(LogLevel::warning, "no int parameter \"P\""));
  // A NaN speed is refused and the old speed of 1 stays. A NaN start time is treated differently:
  // play still succeeds and enters the state at 0.
  animator.set_speed(NAN);
  EXPECT_TRUE(sink->contains(LogLevel::error, "is not a finite number"));
  EXPECT_TRUE(animator.play("walk", 0, NAN));
  world.step(0.25);
  EXPECT_EQ(animator.speed(), 1);
  EXPECT_FLOAT_EQ(animator.current_state(0).normalized_time, 0);
}

TEST_F(AnimatorWorld, TheIkPassRecordsLookAtAndHandGoals) {
  Animator& animator = animated(kWalkAndDone);
  auto* target = animator.object().add_component<LookAtTarget>();
  // The first step already runs the IK pass, once for layer 0, so a single callback is expected.
  world.step(0.1);
  EXPECT_EQ(target->layers, (std::vector<int>{0}));
  EXPECT_EQ(animator.look_at_weight(), 1);
  EXPECT_EQ(animator.look_at_position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(animator.ik_position(IkGoal::left_hand), (Vector3{1, 2, 3}));
  EXPECT_EQ(animator.ik_position_weight(IkGoal::right_hand), 1);
  EXPECT_EQ(animator.ik_position_weight(IkGoal::left_foot), 0);
}

TEST_F(AnimatorWorld, ControllersNamingWhatDoesNotExistAreRefusedWithTheirName) {
  struct Case {
    std::string_view json;
    std::string_view message;
  };
  // Each document has one fault, and the message must name the culprit. Only the first uses a
  // clip, so the lookup below, which refuses every clip, does not hide the faults of the others.
  // The last is JSON cut off in the middle.
  const Case cases[] = {
      {R"({"layers": [{"default_state": "a", "states": [{"name": "a", "clip": "run"}]}]})", "clip \"run\""},
      {R"({"layers": [{"default_state": "b", "states": [{"name": "a"}]}]})", "default state \"b\""},
      {R"({"layers": [{"default_state": "a", "states": [{"name": "a"}], "transitions": [{"from": "a", "to": "z"}]}]})",
       "no state \"z\" to go to"},
      {R"({"layers": [{"default_state": "a", "states": [{"name": "a"}], "transitions": [{"from": "q", "to": "a"}]}]})",
       "no state \"q\" to leave"},
      {R"({"layers": [{"default_state": "a", "states": [{"name": "a"}],
           "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "P", "mode": "if"}]}]}]})",
       "no parameter \"P\""},
      {R"({"layers": [{"default_state": "a", "states": [{"name": "a", "behaviours": ["Nope"]}]}]})",
       "no state behaviour type \"Nope\""},
      {R"({"layers": [{"default_state": "a", "states": [{"name": "a"}, {"name": "a"}]}]})", "listed twice"},
      {R"({"parameters": [{"name": "P", "type": "colour"}], "layers": []})", "type \"colour\""},
      {R"({"layers": []})", "at least one layer"},
      {R"({"layers": [{"default_state": "a", "states": [{"name": "a", "speed": "fast"}]}]})", "\"speed\""},
      {R"({"layers": [)", "animator controller"},
  };
  for (const Case& c : cases) {
    auto read = read_animator_controller(
        c.json, "hero",
        [](std::string_view) -> LoadResult<std::shared_ptr<AnimClip>> {
          return load_error(LoadErrorCode::kNotFound, "not found");
        },
        [](std::string_view behaviour) { return has_state_behaviour(behaviour); });
    ASSERT_FALSE(read) << c.json;
    // Only a part of the message is compared, so the wording around the name may change freely.
    EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
  }
}

TEST(AnimAssets, ControllersClipsAndSpritesLoadFromAResourcesFolder) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("anim_assets_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "hero");
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(root / name) << text; };
  Texture2D pixel(1, 1);
  auto png = pixel.encode_to_png();
  ASSERT_TRUE(png);
  for (const char* name : {"hero/f0.png", "hero/f1.png"})
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  // Two frames at 2 per second make a clip of one second, over which the alpha curve falls from 1
  // to 0.
  write("hero/walk.anim", R"({"frame_rate": 2, "loop": true, "sprites": ["hero/f0", "hero/f1"],
                              "curves": [{"property": "color.a", "keys": [[0, 1], [1, 0]]}]})");
  write("hero/hero.controller",
        R"({"layers": [{"default_state": "walk", "states": [{"name": "walk", "clip": "hero/walk"}]}]})");
  // Valid in itself, but the clip it names does not exist, so the failure must come up through the
  // nested load.
  write("hero/broken.controller",
        R"({"layers": [{"default_state": "walk", "states": [{"name": "walk", "clip": "hero/run"}]}]})");
  write("hero/bad.anim", R"({"curves": [{"property": "colour.a", "keys": [[0, 1]]}]})");

  AssetLoaders loaders;
  register_render_asset_kinds(loaders);
  // Clips load sprites, so the render kinds are needed next to the animation kinds.
  register_anim_asset_kinds(loaders);
  Resources resources(root, loaders);
  // Assets are asked for without their file extension; the type requested tells the controller
  // apart from other kinds.
  auto controller = resources.load<AnimatorController>("hero/hero");
  ASSERT_TRUE(controller) << controller.error().message;
  const auto& clip = controller.value()->layers[0].states[0].clip;
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->length(), 1);
  EXPECT_EQ(clip->sprites.size(), 2u);
  auto broken = resources.load<AnimatorController>("hero/broken");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().message.find("clip \"hero/run\""), std::string::npos) << broken.error().message;
  auto bad = resources.load<AnimClip>("hero/bad");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("no property \"colour.a\""), std::string::npos) << bad.error().message;

  // The same documents from a bundle: the clip's sprites and the controller's clip resolve
  // among the bundle's own assets.
  BundleWriter writer;
  for (const char* name : {"hero/f0", "hero/f1"}) ASSERT_TRUE(writer.add(name, "sprite", png.value()));
  auto text = [](std::string_view t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
  ASSERT_TRUE(
      writer.add("hero/walk", "anim", text(R"({"frame_rate": 2, "loop": true, "sprites": ["hero/f0", "hero/f1"]})")));
  ASSERT_TRUE(writer.add(
      "hero/hero", "controller",
      text(R"({"layers": [{"default_state": "walk", "states": [{"name": "walk", "clip": "hero/walk"}]}]})")));
  auto bundle = AssetBundle::load_from_memory(writer.build(), 0, loaders);
  ASSERT_TRUE(bundle) << bundle.error().message;
  auto bundled = bundle.value()->load<AnimatorController>("hero/hero");
  ASSERT_TRUE(bundled) << bundled.error().message;
  EXPECT_EQ(bundled.value()->layers[0].states[0].clip->sprites.size(), 2u);

  World world;
  SceneObject& hero = world.create_object("hero");
  auto* sprite = hero.add_component<SpriteRenderer>();
  hero.add_component<Animator>()->set_controller(controller.value());
  world.step(0.5);
  // The step of 0.5 before this one only enters the state at 0. Now time is 0.25: still the first
  // of two frames, with alpha 1 - 0.25 = 0.75. The next step reaches 0.5 and the second frame.
  world.step(0.25);
  EXPECT_EQ(sprite->sprite, clip->sprites[0]);
  EXPECT_FLOAT_EQ(sprite->color.a, 0.75f) << "curves drive the sprite renderer's tint";
  world.step(0.25);
  EXPECT_EQ(sprite->sprite, clip->sprites[1]);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
