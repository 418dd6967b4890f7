// Path movers and ambient motion on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/random.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_asset.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_body_2d.h"
#include "engine/physics/physics_scene_2d.h"
#include "engine/physics/robot.h"
#include "engine/scene/mesh_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "shell/scene/ambient_motion.h"
#include "shell/scene/car_animation.h"
#include "shell/scene/car_tester.h"
#include "shell/scene/robot_control.h"
#include "shell/scene/shield.h"
#include "shell/scene/star_randomer.h"
#include "shell/scene/unlit_texture_scroll_xy.h"
#include "tests/shell/scene/scene_world.h"

namespace scene_test {
namespace {

// Checks scene movers by stepping a small world a known number of frames and comparing positions,
// angles, scales and material values with figures worked out by hand. Each test builds its
// objects, sets the component's fields before the first frame, so that its start sees them, and
// then steps. Without an explicit step a frame lasts 0.1 s. Tables of frame numbers count from the
// start of the test, and the loops step only the difference to the previous entry. Broken set-ups
// are expected to leave the object still and write an error line.
Coldfix::CarAnimation& car(engine::World& world, std::vector<Vector3> points, bool shake = false) {
  auto* animation = world.create_object("Car").add_component<Coldfix::CarAnimation>();
  animation->Shake = shake;
  animation->movePoints = std::move(points);
  return *animation;
}

TEST_F(SceneWorld, ACarDrivesTheLoopInOrderAndTurnsTowardsEachPoint) {
  Coldfix::CarAnimation& animation = car(world, {{1, 0, 0}, {1, 0, 1}});
  engine::Transform& t = animation.transform();
  // The first leg starts with the next frame; each later one with the frame after the
  // last one ended. (1, 0, 0) in 1 s, (1, 0, 1) in 1 s, the start in sqrt(2) s, again.
  struct Stop {
    int frame;
    Vector3 at;
  };
  // The third leg starts after frame 21 and takes 1.414 s. At frame 35 it has run 1.4 s, so x and
  // z are 1 - 1.4 / 1.414, about 0.01; frame 36 would be 1.5 s, so the car is held at the start
  // point.
  const std::vector<Stop> stops = {{1, {0, 0, 0}},
                                   {6, {0.5f, 0, 0}},
                                   {11, {1, 0, 0}},
                                   {21, {1, 0, 1}},
                                   {35, {1 - 1.4f / std::sqrt(2.0f), 0, 1 - 1.4f / std::sqrt(2.0f)}},
                                   {36, {0, 0, 0}},
                                   {46, {1, 0, 0}}};
  int frame = 0;
  for (const Stop& stop : stops) {
    frames(stop.frame - frame);
    frame = stop.frame;
    SCOPED_TRACE("frame " + std::to_string(frame));
    expect_near(t.position(), stop.at);
  }
  // The next leg only begins with frame 47, so at frame 46 the car still looks along +x, which is
  // a yaw of 90 degrees.
  EXPECT_NEAR(t.local_euler_angles().y, 90, 0.01f) << "facing the next point, (1, 0, 0)";
  EXPECT_EQ(animation.movePoints.size(), 3u) << "replaced by the world loop";
}

TEST_F(SceneWorld, ACarWithoutAUsableLoopOnlyShakes) {
  struct Case {
    const char* what;
    float speed;
    std::vector<Vector3> points;
    bool move;
    bool error;
  };
  const std::vector<Case> cases = {
      {"no points", 1, {}, true, false},
      {"moving off", 1, {{5, 0, 0}}, false, false},
      {"speed 0", 0, {{5, 0, 0}}, true, true},
      {"NaN speed", kNaN, {{5, 0, 0}}, true, true},
      {"a NaN point", 1, {{5, 0, 0}, {kNaN, 0, 0}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, because the cars share one name and an earlier case's error would
    // satisfy a later check.
    log->clear();
    Coldfix::CarAnimation& animation = car(world, c.points, true);
    animation.speed = c.speed;
    animation.Move = c.move;
    // Neither the origin nor one of the path points, so a car that moved at all, or jumped to a
    // point, shows in the position check.
    animation.transform().set_position({2, 0, 2});
    bool shook = false;
    for (int i = 0; i < 20; ++i) {
      frames(1);
      const Vector3 scale = animation.transform().local_scale();
      // The shake may pass through 1 in a given frame, so one differing frame out of the twenty is
      // enough, while every frame must stay within 0.1 of 1.
      shook = shook || scale.x != 1;
      EXPECT_NEAR(scale.x, 1, 0.1f);
    }
    expect_near(animation.transform().position(), {2, 0, 2});
    EXPECT_TRUE(shook);
    EXPECT_EQ(logged_error("CarAnimation on \"Car\""), c.error);
    // Destroyed before the next case, so that only one "Car" is running and logging at a time.
    world.destroy(animation.object());
    frames(1);
  }
}

// Gives each test a flat 10 by 10 walkable square and three targets near its corners; vehicle()
// starts a car near the fourth. The mesh is in place before an agent exists.
class CarTesting : public SceneWorld {
 protected:
  void SetUp() override {
    SceneWorld::SetUp();
    // Two triangles share the diagonal from (0, 0, 0) to (10, 0, 10). Both are wound the same way:
    // for 0, 2, 1 the cross product of the edges is (0, 100, 0), pointing up, and 0, 3, 2 gives
    // the same. Keep that order when changing corners.
    auto built = engine::NavMesh::build({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, {0, 2, 1, 0, 3, 2});
    ASSERT_TRUE(built) << built.error().message;
    engine::NavigationScene::of(world).set_mesh(std::make_shared<const engine::NavMesh>(std::move(built.value().mesh)));
    for (const Vector3 at : {Vector3{8, 0, 1}, Vector3{8, 0, 8}, Vector3{2, 0, 8}}) {
      engine::SceneObject& target = world.create_object("Target");
      target.transform().set_position(at);
      targets.push_back(&target.transform());
    }
  }
  // The flags leave out a part, so that the error cases can share the rest of the set-up. The
  // caller adds CarTester afterwards, when the parts it looks for are already there.
  engine::SceneObject& vehicle(bool with_agent = true, bool with_animator = true) {
    engine::SceneObject& object = world.create_object("Tester");
    object.transform().set_position({1, 0, 1});
    if (with_agent) object.add_component<engine::NavAgent>()->speed_ = 10;
    if (with_animator) {
      auto controller = std::make_shared<engine::AnimatorController>();
      // "P" starts as false, so reading true at the end of the drive shows that the tester set it.
      controller->parameters = {{"P", engine::ParameterType::boolean, 0}};
      controller->layers = {
          engine::AnimatorLayer{"Base", {engine::AnimatorStateData{"Idle", nullptr, 1, {}}}, {}, 0, false}};
      object.add_component<engine::Animator>()->set_controller(controller);
    }
    return object;
  }

  std::vector<engine::Handle<engine::Transform>> targets;
};

TEST_F(CarTesting, VisitsTheTargetsInOrderAndStopsAtTheLast) {
  engine::SceneObject& object = vehicle();
  auto* tester = object.add_component<Coldfix::CarTester>();
  tester->targets = targets;
  auto* agent = object.get_component<engine::NavAgent>();
  auto* animator = object.get_component<engine::Animator>();
  std::vector<Vector3> reached;
  // The route is 7 + 7 + 6 = 20 units, at least 20 frames at speed 10. The limit of 60 leaves room
  // for slowing down and makes a stuck car fail instead of looping forever.
  for (int i = 0; i < 60 && !agent->is_stopped(); ++i) {
    frames(1);
    const Vector3 at = object.transform().position();
    // A target counts when a frame ends within 0.1 of it. The second condition compares with the
    // last one recorded, so a car that lingers at a point is not counted again.
    for (const auto& target : targets)
      if (Vector3::distance(at, target->position()) < 0.1f &&
          (reached.empty() || Vector3::distance(reached.back(), target->position()) > 0.1f))
        reached.push_back(target->position());
  }
  // Fatal, because the lines below index three entries.
  ASSERT_EQ(reached.size(), 3u);
  expect_near(reached[0], {8, 0, 1});
  expect_near(reached[1], {8, 0, 8});
  expect_near(reached[2], {2, 0, 8});
  EXPECT_TRUE(agent->is_stopped());
  EXPECT_TRUE(animator->get_bool("P"));
  ASSERT_EQ(tester->targetPoints.size(), 3u);

  // Past the last point it stays stopped, frame after frame.
  targets[0]->set_position({5, 0, 5});
  frames(10);
  expect_near(object.transform().position(), {2, 0, 8}, 0.1f);
  EXPECT_EQ(tester->targetPoints[0], Vector3(8, 0, 1)) << "positions were taken at start";
}

TEST_F(CarTesting, MissingPartsOrTargetsLeaveItIdleWithAnErrorLine) {
  struct Case {
    const char* what;
    bool agent, animator, null_target;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no agent", false, true, false, "no NavAgent on its object"},
      {"no animator", true, false, false, "no Animator on its object"},
      {"a target not set", true, true, true, "a target is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::SceneObject& object = vehicle(c.agent, c.animator);
    auto* tester = object.add_component<Coldfix::CarTester>();
    tester->targets = targets;
    // One unset target among three is enough to keep the car from driving at all, even to the
    // first, which is valid.
    if (c.null_target) tester->targets[1] = {};
    frames(20);
    expect_near(object.transform().position(), {1, 0, 1});
    // The log is not cleared between cases; this works because each case expects a different text.
    EXPECT_TRUE(logged_error(c.error));
    world.destroy(object);
    frames(1);
  }
}

// Sets up one spawner whose random ranges are mostly closed: the gap is always 1 s and y always
// 10, so only x varies. Times can therefore be predicted to the frame.
class Stars : public SceneWorld {
 protected:
  static constexpr double kStep = 0.125;  // exact in binary, so the sums of times are too

  void SetUp() override {
    SceneWorld::SetUp();
    engine::register_ui_types();
    // A fixed seed makes the x positions the same in every run.
    engine::random().init_state(7);
    randomer = world.create_object("Sky").add_component<RandomStar::StarRandomer>();
    engine::SceneObject& star = world.create_object("Star", &randomer->transform());
    star.add_component<engine::RectTransform>();
    // The template stays inactive under the same parent as the stars made from it. live()
    // subtracts this one child, and the position check skips it by its inactive state.
    star.set_active(false);
    RandomStar::Spawnter spawnter;
    spawnter.star = &star;
    spawnter.rangeX = {-5, 5};
    spawnter.rangeY = {10, 10};
    spawnter.spaceRandom = {1, 1};
    spawnter.animTime = 2;
    randomer->spawnters = {spawnter};
  }
  int live() const { return randomer->transform().child_count() - 1; }

  RandomStar::StarRandomer* randomer = nullptr;
};

// The gap must be exceeded, not just reached. At frame 4 exactly 0.5 s have passed and nothing
// spawns; frame 5 does. At frame 13 exactly 1 s has passed since then, so the second star waits
// for frame 14. Removal needs no excess: 0.625 + 2 = 2.625 s is frame 21.
TEST_F(Stars, SpawnJustAfterHalfTheGapThenEveryGapAndGoWhenTheirTimeIsUp) {
  // Spawns where the time since the last one passes the gap: 0.625 s, 1.75 s, 2.875 s.
  // The first lives until 2.625 s: removed in that frame.
  const std::vector<std::pair<int, int>> live_after_frame = {{4, 0},  {5, 1},  {13, 1}, {14, 2},
                                                             {20, 2}, {21, 1}, {23, 2}};
  int frame = 0;
  for (const auto& [at, count] : live_after_frame) {
    frames(at - frame, kStep);
    frame = at;
    EXPECT_EQ(live(), count) << "after frame " << at;
  }
  for (int i = 0; i < randomer->transform().child_count(); ++i) {
    engine::SceneObject& object = randomer->transform().child(i)->object();
    if (object.active_self()) {
      // The cast relies on each active child being a copy of the template, which has a
      // RectTransform.
      const engine::Vector2 at = static_cast<engine::RectTransform&>(object.transform()).anchored_position();
      EXPECT_GE(at.x, -5);
      EXPECT_LE(at.x, 5);
      EXPECT_EQ(at.y, 10);
    }
  }
}

TEST_F(Stars, ASpawnerWithoutAUsableTemplateIsLeftOutAndTheOthersGoOn) {
  RandomStar::Spawnter empty;
  engine::SceneObject& plain = world.create_object("Plain");
  RandomStar::Spawnter not_a_widget;
  not_a_widget.star = &plain;
  // The unusable spawners go in front of the good one, so stopping at the first bad entry would
  // leave no star at all.
  randomer->spawnters.insert(randomer->spawnters.begin(), {empty, not_a_widget});
  frames(5, kStep);
  EXPECT_EQ(live(), 1);
  EXPECT_TRUE(logged_error("its star is not set"));
  EXPECT_TRUE(logged_error("its star has no rectangle transform"));
  // Two lines after five frames: each bad spawner is reported once, not in every frame.
  EXPECT_EQ(log->count(engine::LogLevel::error), 2u);
}

TEST_F(SceneWorld, ATextureScrollsInBurstsAndAZeroSpeedAxisIsNeverWritten) {
  engine::SceneObject& sea = world.create_object("Sea");
  auto* renderer = sea.add_component<engine::MeshRenderer>();
  auto shared = std::make_shared<engine::Material>();
  renderer->set_shared_material(shared);
  auto* scroll = sea.add_component<Coldfix::UnlitTextureScrollXY>();
  scroll->speedX = 0.5f;
  scroll->speedY = 0;
  // The length of a burst in seconds: at 0.25 s a frame it covers two frames, 9 and 10, and frame
  // 11 is back to 0.
  scroll->move = 0.5f;
  // dt 0.25: started at 0.25 s, paused until 2.25 s, scrolling until 2.75 s, paused until 4.75 s.
  const std::vector<std::pair<int, float>> scroll_x_after_frame = {{1, 0},  {8, 0},  {9, 0.5f},  {10, 0.5f},
                                                                   {11, 0}, {18, 0}, {19, 0.5f}, {21, 0}};
  int frame = 0;
  for (const auto& [at, value] : scroll_x_after_frame) {
    frames(at - frame, 0.25);
    frame = at;
    // The value written is the speed itself, 0.5 while scrolling and 0 in a pause, not an offset
    // that grows.
    EXPECT_EQ(renderer->material().get_float("_ScrollX"), value) << "after frame " << at;
  }
  EXPECT_FALSE(renderer->material().has_property("_ScrollY"));
  // A separate property from _ScrollY: this one is present even though speedY is 0.
  EXPECT_TRUE(renderer->material().has_property("ScrollSpeedY"));
  EXPECT_FALSE(shared->has_property("_ScrollX")) << "the renderer's own instance is written, not the shared one";

  world.create_object("Bare").add_component<Coldfix::UnlitTextureScrollXY>();
  frames(2);
  EXPECT_TRUE(logged_error("UnlitTextureScrollXY on \"Bare\": no mesh renderer"));
}

TEST_F(SceneWorld, AShieldTurnsItsRingsAndShinesThenPauses) {
  engine::SceneObject& body = world.create_object("Body");
  auto* renderer = body.add_component<engine::MeshRenderer>();
  engine::SceneObject& ring1 = world.create_object("Ring1");
  engine::SceneObject& ring2 = world.create_object("Ring2");
  auto* shield = world.create_object("Shield").add_component<Coldfix::Shield>();
  shield->ShieldBody = &body;
  shield->Ring1 = &ring1;
  shield->Ring2 = &ring2;
  const auto shine = [&] { return renderer->material().get_float("_ScanningOffsetY"); };
  // dt 0.125 and the default 2 s: each frame closes 1/16 of the way to -1, so the shine
  // passes -0.3 in its 17th frame; the pause then lasts 16 frames (2 s).
  frames(8, 0.125);
  EXPECT_NEAR(ring1.transform().local_euler_angles().x, 10, 0.01f);
  EXPECT_NEAR(ring2.transform().local_euler_angles().z, 10, 0.01f);
  frames(8, 0.125);
  EXPECT_TRUE(shield->isShine);
  const float last = shine();
  EXPECT_GT(last, -0.3f);
  frames(1, 0.125);
  EXPECT_FALSE(shield->isShine);
  const float ended = shine();
  EXPECT_LT(ended, -0.3f);
  // The shine starts at 1, so its distance to -1 is 2 and shrinks by 15/16 a frame. After 16
  // frames the value is about -0.288, still above -0.3; after 17 it is about -0.332 and the shine
  // ends in that frame.
  EXPECT_NEAR(ended, -1 + 2 * std::pow(15.0f / 16, 17), 1e-4f);
  frames(16, 0.125);
  // The flag comes back on the last pause frame, but the material is only written again in the
  // next one. That restarts from 1: 1 - 2/16 = 0.875.
  EXPECT_TRUE(shield->isShine);
  EXPECT_EQ(shine(), ended) << "the material keeps the last value through the pause";
  frames(1, 0.125);
  EXPECT_FLOAT_EQ(shine(), 0.875f);

  auto* broken = world.create_object("Broken").add_component<Coldfix::Shield>();
  broken->Ring1 = &ring1;
  broken->Ring2 = &ring2;
  broken->ShieldBody = &ring1;
  const float before = ring1.transform().local_euler_angles().x;
  // Both shields hold the same rings, so the working one has to go first; otherwise it would keep
  // turning ring1 and hide whether the broken one stays still.
  world.destroy(shield->object());
  frames(4, 0.125);
  EXPECT_EQ(ring1.transform().local_euler_angles().x, before);
  EXPECT_TRUE(logged_error("Shield on \"Broken\": ShieldBody has no mesh renderer"));
}

TEST_F(SceneWorld, CloudsSwellBackAndForthAndSpinnersTurnAtTheirRates) {
  auto* cloud = world.create_object("Cloud").add_component<Coldfix::CloudAnim>();
  auto* spinner = world.create_object("Fan").add_component<Coldfix::Spinner>();
  spinner->EulersPerSecond = {0, 90, 0};
  // The spinner already turns in this frame while the cloud does not, which is why the spinner's
  // total below is 41 frames and the cloud's 40.
  frames(1);  // the swell starts with the next frame
  frames(10);
  EXPECT_NEAR(cloud->transform().local_scale().x, 1.1f, 1e-4f);
  frames(10);
  expect_near(cloud->transform().local_scale(), {1.2f, 1.2f, 1.2f}, 1e-4f);
  // One full swell takes 40 frames: 20 up to 1.2 and 20 back to 1.
  frames(20);
  expect_near(cloud->transform().local_scale(), {1, 1, 1}, 1e-4f);
  EXPECT_NEAR(spinner->transform().local_euler_angles().y, 9, 0.01f) << "41 frames of 9 degrees: 369";
  frames(9);
  // 50 frames of 9 degrees make 450, which reads as 90 after a full turn.
  EXPECT_NEAR(spinner->transform().local_euler_angles().y, 90, 0.01f);
}

// Puts a robot on a wide ground box and lets it settle for 200 frames, one second, so that tests
// begin with it standing. Frames are shorter than physics steps, so input can be given between two
// steps.
class RobotControlling : public SceneWorld {
 protected:
  static constexpr double kStep = 0.005;  // a physics step every fourth frame
  static constexpr int kGround = 8;

  void SetUp() override {
    SceneWorld::SetUp();
    engine::SceneObject& ground = world.create_object("Ground");
    ground.set_layer(kGround);
    ground.add_component<engine::BoxCollider2D>()->size_ = {200, 1};
    ground.get_component<engine::BoxCollider2D>()->attach();
    engine::SceneObject& hero = world.create_object("Hero");
    hero.transform().set_position({0, 1.5f, 0});
    hero.add_component<engine::BoxCollider2D>()->size_ = {0.5f, 1};
    hero.get_component<engine::BoxCollider2D>()->attach();
    body = hero.add_component<engine::PhysicsBody2D>();
    body->fixed_rotation_ = true;
    robot = hero.add_component<engine::Robot>();
    robot->what_is_ground_ = engine::layer_bit(kGround);
    // The hero's box reaches 0.5 below its centre, so this point lies 0.05 under its feet, inside
    // the ground when it stands there.
    robot->ground_offset_ = {0, -0.55f};
    hero.add_component<Coldfix::RobotControl>();
    frames(200, kStep);
  }
  // Steps one frame; whether a physics step ran in it.
  bool frame_had_step() {
    // Fixed time only moves when a physics step runs, so an exact comparison is enough; an
    // unchanged value has no rounding.
    const float before = world.time().fixed_time();
    world.step(kStep);
    return world.time().fixed_time() != before;
  }

  engine::PhysicsBody2D* body = nullptr;
  engine::Robot* robot = nullptr;
};

TEST_F(RobotControlling, ASpacePressWithoutAPhysicsStepJumpsAtTheNextStepOnce) {
  ASSERT_TRUE(robot->grounded());
  // Steps up to a frame that ran a physics step, so that the next frame is known to have none and
  // the press can land there.
  while (!frame_had_step()) {
  }
  Input::press_key(KeyCode::space);
  ASSERT_FALSE(frame_had_step()) << "the press lands in a frame without a physics step";
  EXPECT_NEAR(body->velocity().y, 0, 0.01f);
  // The key is already up when the next physics step comes, so the jump can only happen if the
  // press was remembered.
  Input::release_key(KeyCode::space);
  while (!frame_had_step()) {
  }
  EXPECT_GT(body->velocity().y, 1) << "delivered at the next physics step";

  // Up and down again, then no second jump from the same press.
  frames(1200, kStep);
  ASSERT_TRUE(robot->grounded());
  // The jump itself exceeded a speed of 1, so staying below 0.5 for a further second rules out a
  // repeat while allowing for small contact movement.
  for (int i = 0; i < 200; ++i) {
    world.step(kStep);
    EXPECT_LT(body->velocity().y, 0.5f);
  }

  // The horizontal axis runs, left control crouches.
  const float x = robot->transform().position().x;
  Input::set_axis("Horizontal", 1);
  Input::press_key(KeyCode::left_control);
  // 40 frames are 0.2 s, about ten physics steps, enough for both inputs to take effect.
  frames(40, kStep);
  EXPECT_TRUE(robot->crouching());
  EXPECT_GT(robot->transform().position().x, x);
}

TEST_F(SceneWorld, RobotControlWithoutARobotSaysSoAndDoesNothing) {
  world.create_object("Lonely").add_component<Coldfix::RobotControl>();
  Input::press_key(KeyCode::space);
  frames(5);
  EXPECT_TRUE(logged_error("RobotControl on \"Lonely\": no Robot on its object"));
  // One line after five frames with space held: the missing robot is reported once, not per frame
  // or per key press.
  EXPECT_EQ(log->count(engine::LogLevel::error), 1u);
}

}  // namespace
}  // namespace scene_test
