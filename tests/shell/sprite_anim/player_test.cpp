/*
 * Steps a small world and checks how a sprite player follows its animator: which frame shows, and
 * in what order state changes are reported. Behaviours attached to animator states send messages
 * to components on the animator's object; the player turns them into its started and completed
 * events, and a listener receives the plain ones. Both write to one shared journal, which the
 * fixture points at its own `log` for the length of each test. Clips last one second and fixture
 * steps a quarter, so at normal speed one step moves one frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/type_registry.h"
#include "engine/scene/sprite_renderer.h"
#include "shell/sprite_anim/sprite_anim_player.h"
#include "shell/sprite_anim/sprite_anim_tester.h"
#include "shell/sprite_anim/sprite_anim_types.h"
#include "shell/sprite_anim/state_messages.h"

namespace {

using Coldfix::SpriteAnimPlayer;

// Global so that component methods and lambdas without captures can reach it. It is null outside a
// SpriteAnimWorld test, and its users do not check, so they may run only between SetUp and
// TearDown.
std::vector<std::string>* journal = nullptr;

// Takes the plain state messages, as a scene component would.
struct StateListener : engine::Component {
  void OnStateEnter() { journal->push_back("OnStateEnter"); }
  void OnStatePlayEnd() { journal->push_back("OnStatePlayEnd"); }
  void OnStateExit() { journal->push_back("OnStateExit"); }
  // Messages find their method by the names in this table. The table is static, so the pointer
  // stays valid after the call.
  const engine::MethodTable* method_table() const override {
    static const engine::MethodTable table = engine::MethodTable{}
                                                 .add("OnStateEnter", &StateListener::OnStateEnter)
                                                 .add("OnStatePlayEnd", &StateListener::OnStatePlayEnd)
                                                 .add("OnStateExit", &StateListener::OnStateExit);
    return &table;
  }
};

// Four frames at 4 per second: one second per pass.
std::shared_ptr<engine::AnimClip> four_frames(const std::string& name, bool loop) {
  auto clip = std::make_shared<engine::AnimClip>();
  clip->frame_rate = 4;
  clip->loop = loop;
  for (int i = 0; i < 4; ++i) {
    auto sprite = engine::Sprite::from_texture(std::make_shared<engine::Texture2D>(1, 1));
    // The name is how tests recognise a frame: clip "walk" gives "walk0" to "walk3", and shown()
    // returns that text.
    sprite->set_name(name + std::to_string(i));
    clip->sprites.push_back(sprite);
  }
  clip->set_name(name);
  return clip;
}

// "once" plays one pass, "walk" loops; the trigger "Next" leaves either for "rest".
constexpr std::string_view kController = R"({
  "parameters": [{"name": "Next", "type": "trigger"}],
  "layers": [{"name": "Base", "default_state": "%s",
    "states": [{"name": "once", "clip": "once",
                "behaviours": ["SpriteAnimStateMachineBehaviour", "StateMachineBehaviourMessager"]},
               {"name": "walk", "clip": "walk",
                "behaviours": ["SpriteAnimStateMachineBehaviour", "StateMachineBehaviourMessager"]},
               {"name": "renamed", "clip": "jump"},
               {"name": "rest"}],
    "transitions": [{"from": "*", "to": "rest", "conditions": [{"parameter": "Next", "mode": "if"}]}]}]})";

// Puts the wanted default state into the JSON and reads it. Clips are made on demand from the
// names found there, and only "walk" loops. A behaviour is accepted only if it is already
// registered, so SetUp's registration has to come first.
std::shared_ptr<engine::AnimatorController> controller(std::string_view default_state) {
  std::string json(kController);
  json.replace(json.find("%s"), 2, default_state);
  auto read = engine::read_animator_controller(
      json, "test",
      [](std::string_view clip) -> engine::LoadResult<std::shared_ptr<engine::AnimClip>> {
        return four_frames(std::string(clip), clip == "walk");
      },
      [](std::string_view behaviour) { return engine::has_state_behaviour(behaviour); });
  // Not a fatal check, because those can only be used in functions that return nothing. A failed
  // read gives a null controller instead.
  EXPECT_TRUE(read) << read.error().message;
  return read ? read.value() : nullptr;
}

class SpriteAnimWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = &log;
    Coldfix::RegisterStateMessageBehaviours();
  }
  void TearDown() override { journal = nullptr; }

  // The animator, its renderer, a message listener and a player on one object.
  SpriteAnimPlayer& animated(std::string_view state, bool play_on_awake = true) {
    engine::SceneObject& object = world.create_object("anim");
    renderer = object.add_component<engine::SpriteRenderer>();
    animator = object.add_component<engine::Animator>();
    animator->set_controller(controller(state));
    object.add_component<StateListener>();
    return with_player(object, play_on_awake);
  }
  SpriteAnimPlayer& with_player(engine::SceneObject& object, bool play_on_awake) {
    auto* player = object.add_component<SpriteAnimPlayer>();
    // Setting this and subscribing after the player is added is still in time, since nothing
    // starts to play before the first step.
    player->playOnAwake = play_on_awake;
    player->playStarted.Subscribe([](engine::Animator&) { journal->push_back("started"); });
    player->playCompleted.Subscribe([](engine::Animator&) { journal->push_back("completed"); });
    return *player;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.step(0.25);
  }
  // The "none" avoids reading a null sprite and shows up clearly in a failed comparison.
  std::string shown() const { return renderer->sprite ? renderer->sprite->name() : "none"; }

  engine::World world;
  engine::SpriteRenderer* renderer = nullptr;
  engine::Animator* animator = nullptr;
  std::vector<std::string> log;
};

TEST_F(SpriteAnimWorld, StateMessagesComeInEnterEndExitOrderAndTheEndIsAtExactlyOne) {
  animated("once");
  // The first step enters the state at time 0, so n steps reach (n - 1) / 4 of a pass: four give
  // 0.75 and five give exactly 1.0.
  run(1);
  // "started" comes first because the controller lists the player's behaviour ahead of the
  // messager on each state.
  EXPECT_EQ(log, (std::vector<std::string>{"started", "OnStateEnter"}));
  run(3);
  EXPECT_EQ(log.size(), 2u) << "normalized time 0.75: not yet the end";
  run(1);  // 1.0 exactly
  EXPECT_EQ(log, (std::vector<std::string>{"started", "OnStateEnter", "completed", "OnStatePlayEnd"}));
  run(4);
  EXPECT_EQ(log.size(), 4u) << "held at its last frame, the end is not reported again";
  animator->set_trigger("Next");
  // The trigger moves on to "rest", which has no behaviours, so the exit of "once" is the last
  // message.
  run(1);
  EXPECT_EQ(log.back(), "OnStateExit");
  EXPECT_EQ(log.size(), 5u);
}

TEST_F(SpriteAnimWorld, ALoopingStateCompletesOnceAndReentryReportsOnlyEnterAndExit) {
  SpriteAnimPlayer& player = animated("walk");
  // (13 - 1) / 4 is three full passes, yet completion is reported for the first alone.
  run(13);  // three passes
  EXPECT_EQ(log, (std::vector<std::string>{"started", "OnStateEnter", "completed", "OnStatePlayEnd"}));
  log.clear();
  player.Play(true);
  // Nine steps after the restart are two more passes, enough for a second completion to show up if
  // one were sent.
  run(9);
  EXPECT_EQ(log, (std::vector<std::string>{"OnStateExit", "OnStateEnter"}))
      << "the started and completed reports are sent once in a behaviour's life";
}

TEST_F(SpriteAnimWorld, StopHidesAndHoldsTheFramePlayContinuesAndReplayRestarts) {
  SpriteAnimPlayer& player = animated("walk");
  // The steps show walk0, walk1 and walk2, so the third frame is the one that must be held.
  run(3);
  EXPECT_EQ(shown(), "walk2");
  player.Stop();
  run(3);
  EXPECT_FALSE(renderer->enabled());
  EXPECT_EQ(shown(), "walk2");
  player.Play(false);
  // Checked before any step: Play itself makes the renderer visible again.
  EXPECT_TRUE(renderer->enabled());
  run(1);
  EXPECT_EQ(shown(), "walk3") << "continues from the stopped frame";
  player.Pause();
  run(2);
  EXPECT_TRUE(renderer->enabled()) << "a paused sprite stays visible";
  EXPECT_EQ(shown(), "walk3");
  player.Play(true);
  run(1);
  EXPECT_EQ(shown(), "walk0") << "the current clip from its first frame";
}

TEST_F(SpriteAnimWorld, SpeedIsGivenToTheAnimatorAndAPlayerWithoutPlayOnAwakeStartsStopped) {
  SpriteAnimPlayer& player = animated("walk", false);
  player.speed = 2;
  // The animator stays at speed 0 during these steps, so the clip is still at its start when Play
  // is called.
  run(2);
  EXPECT_FALSE(renderer->enabled());
  EXPECT_EQ(animator->speed(), 0);
  player.Play();
  // Read before the next step, so it is Play that hands over the speed.
  EXPECT_EQ(animator->speed(), 2);
  run(1);
  // At speed 2 a quarter second covers half the clip, which skips walk1 and lands on walk2.
  EXPECT_EQ(shown(), "walk2");
}

TEST_F(SpriteAnimWorld, SubscribersRunInOrderAndCompletionNeedsNoStartSubscriber) {
  // Set up by hand because animated() would also subscribe to playStarted, and this test needs
  // that event to have no subscriber.
  engine::SceneObject& object = world.create_object("anim");
  renderer = object.add_component<engine::SpriteRenderer>();
  animator = object.add_component<engine::Animator>();
  animator->set_controller(controller("once"));
  auto* player = object.add_component<SpriteAnimPlayer>();
  player->playOnAwake = true;
  // The returned handle is kept because Unsubscribe needs it to remove this subscriber and leave
  // the other.
  const auto first = player->playCompleted.Subscribe([](engine::Animator&) { journal->push_back("first"); });
  player->playCompleted.Subscribe([&](engine::Animator& from) {
    journal->push_back(&from == animator ? "second, with the animator" : "second, another animator");
  });
  run(5);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second, with the animator"}));
  player->playCompleted.Unsubscribe(first);
  log.clear();
  // Completion was already reported during the five steps, and this direct call reports it again.
  // The rule of reporting once is therefore kept by the state behaviour, not by the player.
  player->OnStateMachineChanged(2);
  player->OnStateMachineChanged(3);
  player->OnStateMachineChanged(1);
  EXPECT_EQ(log, (std::vector<std::string>{"second, with the animator"})) << "3 is ignored, 1 has no subscriber";
}

TEST_F(SpriteAnimWorld, APlayerAboveTheAnimatorsObjectGetsNoStateMessages) {
  engine::SceneObject& parent = world.create_object("parent");
  engine::SceneObject& child = world.create_object("child");
  child.transform().set_parent(&parent.transform());
  renderer = child.add_component<engine::SpriteRenderer>();
  animator = child.add_component<engine::Animator>();
  animator->set_controller(controller("once"));
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink capture(errors);
  SpriteAnimPlayer& player = with_player(parent, true);
  // Six steps go past the end at the fifth, so the clip is held at its last frame, once3.
  run(6);
  EXPECT_EQ(player.animator.get(), animator) << "found in the children";
  EXPECT_EQ(shown(), "once3") << "and it plays";
  EXPECT_TRUE(log.empty()) << "messages go to the animator's own object only";
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "OnStateMachineChanged"))
      << "no receiver on the animator's object";
}

TEST_F(SpriteAnimWorld, MissingAnimatorOrStateDoesNothingButSayWhy) {
  struct Case {
    const char* what;
    bool with_animator;
    const char* state;  // the default state
    const char* expected_line;
  };
  // The third case plays clip "jump" in a state called "renamed". The player looks for a state
  // with the clip's name, so a clip and its state must share one name to be replayed.
  const Case cases[] = {
      {"no animator", false, "", "no Animator on the object or its children"},
      {"a state without a clip", true, "rest", "no clip plays on layer 0"},
      {"a clip whose state has another name", true, "renamed", "no state \"jump\""},
  };
  for (const Case& c : cases) {
    // Each case gets its own world and sink, so a line from one case cannot pass for another's.
    engine::World local;
    auto lines = std::make_shared<engine::CaptureSink>();
    engine::ScopedLogSink capture(lines);
    engine::SceneObject& object = local.create_object(c.what);
    auto* sprite = object.add_component<engine::SpriteRenderer>();
    if (c.with_animator) object.add_component<engine::Animator>()->set_controller(controller(c.state));
    auto* player = object.add_component<SpriteAnimPlayer>();
    player->playOnAwake = true;
    // One step lets the player start before the three calls are made on it directly.
    local.step(0.25);
    player->Play(true);
    player->Pause();
    player->Stop();
    // Without an animator, Stop has to return before it hides the renderer.
    if (!c.with_animator) {
      EXPECT_TRUE(sprite->enabled()) << c.what << ": Stop did nothing";
    }
    local.step(0.25);
    // The level is left open; the test asks only that the reason is given as a warning or an
    // error.
    const bool found = lines->contains(engine::LogLevel::warning, c.expected_line) ||
                       lines->contains(engine::LogLevel::error, c.expected_line);
    EXPECT_TRUE(found) << c.what << ": expected a line with " << c.expected_line;
  }
}

TEST_F(SpriteAnimWorld, TesterLogsTheEventsStopsAtTwoSecondsAndPlaysOnAtThree) {
  auto lines = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink capture(lines);
  SpriteAnimPlayer& player = animated("once");
  engine::SceneObject& object = player.object();
  object.add_component<Coldfix::SpriteAnimTester>();
  // Seven steps of 0.25 are 1.75 s, one short of the stop. Eight reach 2 s, eleven 2.75 s and
  // twelve 3 s, so both edges are checked on either side.
  run(7);  // 1.75 s
  EXPECT_TRUE(renderer->enabled());
  run(1);  // 2 s
  EXPECT_FALSE(renderer->enabled());
  run(3);
  EXPECT_FALSE(renderer->enabled());
  run(1);  // 3 s
  EXPECT_TRUE(renderer->enabled());
  std::vector<std::string> infos;
  for (const auto& line : lines->lines())
    if (line.level == engine::LogLevel::info) infos.push_back(line.text);
  // "once" completes on the fifth step, before the stop. The exact comparison also shows that
  // playing on at three seconds logs neither event again.
  EXPECT_EQ(infos, (std::vector<std::string>{"played", "playCompleted"}));
}

// Runs without the fixture, so nothing here may play an animation: the journal is null.
TEST(SpriteAnimTypes, ComponentsAndBehavioursAreRegisteredByName) {
  engine::TypeRegistry types;
  Coldfix::RegisterSpriteAnimTypes(types);
  const engine::TypeInfo* player = types.find("SpriteAnimPlayer");
  ASSERT_NE(player, nullptr);
  EXPECT_NE(player->field("speed"), nullptr);
  EXPECT_NE(player->field("playOnAwake"), nullptr);
  EXPECT_NE(types.find("SpriteAnimTester"), nullptr);
  // Behaviours are looked up in the engine's common registry, whereas the components above are
  // found in the local `types`.
  EXPECT_TRUE(engine::has_state_behaviour("SpriteAnimStateMachineBehaviour"));
  EXPECT_TRUE(engine::has_state_behaviour("StateMachineBehaviourMessager"));
}

}  // namespace
