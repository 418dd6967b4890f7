/*
 * Checks how a world loads and unloads scenes, looks up objects, swaps transforms and keeps
 * extensions. A scene is a registered builder function that fills the world when it is loaded.
 * Outside a frame a load has taken effect when load_scene returns, but one asked for from a hook,
 * a frame service or another builder waits until the code that is running has finished with its
 * objects. The tests therefore look both before and after the point where such a change is
 * applied.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

struct Tagged : engine::Component {};

}  // namespace

TEST(Scenes, SingleLoadKeepsOnlyObjectsMarkedToSurvive) {
  engine::World world;
  world.register_scene("map", [](engine::World& w) { w.create_object("MapRoot").add_component<Tagged>(); });
  engine::SceneObject& kept = world.create_object("MainGameObject");
  engine::SceneObject& child = world.create_object("child", &kept.transform());
  // Neither marked nor below a marked root, so the first load removes it.
  world.create_object("launcher");
  world.keep_across_scene_loads(child);  // a child: its root is kept, with a warning

  ASSERT_TRUE(world.load_scene("map"));
  EXPECT_EQ(world.active_scene_name(), "map");
  EXPECT_EQ(world.find("launcher"), nullptr);
  EXPECT_EQ(world.find("MainGameObject/child"), &child);
  EXPECT_EQ(world.find_objects_of_type<Tagged>().size(), 1u);

  ASSERT_TRUE(world.load_scene("map"));  // reload: a fresh copy, the old one is gone
  EXPECT_EQ(world.find_objects_named("MapRoot").size(), 1u);

  // Only what the scene built goes with it. MainGameObject was kept across the loads and no longer
  // depends on a loaded scene.
  ASSERT_TRUE(world.unload_scene("map"));
  EXPECT_EQ(world.find("MapRoot"), nullptr);
  EXPECT_NE(world.find("MainGameObject"), nullptr);

  // With no scene left, a new object brings the active scene back and goes with the next load.
  EXPECT_TRUE(world.loaded_scene_names().empty());
  engine::SceneObject& late = world.create_object("late");
  EXPECT_EQ(world.find("late"), &late);
  ASSERT_TRUE(world.load_scene("map"));
  EXPECT_EQ(world.find_objects_named("late").size(), 0u);
  EXPECT_EQ(world.object_count(), 3u) << "MainGameObject, its child and MapRoot";
}

TEST(Scenes, LoadInsideAFrameWaitsForTheFrameEndAndUnknownNamesFail) {
  engine::World world;
  auto capture = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink scope(capture);
  world.register_scene("next", [](engine::World& w) { w.create_object("NextRoot"); });
  // Starts as true so that the false expected below also proves that the service ran.
  bool seen_during_frame = true;
  world.add_frame_service(engine::FramePhase::frame_start, [&] {
    // Limits the request to the first frame, since the service runs again in later ones.
    if (world.time().frame_count() != 1) return;
    world.load_scene("next");
    seen_during_frame = world.find("NextRoot") != nullptr;
  });
  world.step(0.01);
  EXPECT_FALSE(seen_during_frame);
  EXPECT_NE(world.find("NextRoot"), nullptr);
  // An unknown name returns false and logs one error, so the two calls make 2 and the valid load
  // above added none.
  EXPECT_FALSE(world.load_scene("nowhere"));
  EXPECT_FALSE(world.unload_scene("nowhere"));
  EXPECT_EQ(capture->count(engine::LogLevel::error), 2u);
}

TEST(Scenes, FindSkipsInactiveObjectsAndGetComponentVariants) {
  engine::World world;
  engine::SceneObject& root = world.create_object("MainCanvas");
  engine::SceneObject& panel = world.create_object("UpPanel", &root.transform());
  engine::SceneObject& button = world.create_object("ConsoleUIBtn", &panel.transform());
  button.set_tag("Cell");
  auto* on_button = button.add_component<Tagged>();
  EXPECT_EQ(world.find("MainCanvas/UpPanel/ConsoleUIBtn"), &button);
  EXPECT_EQ(world.find_objects_with_tag("Cell").size(), 1u);
  EXPECT_EQ(root.get_component_in_children<Tagged>(), on_button);
  // The search upwards begins at the object itself, so the button's own transform is found before
  // the panel's.
  EXPECT_EQ(button.get_component_in_parent<engine::Transform>(), &button.transform());
  EXPECT_EQ(on_button->get_component<engine::Transform>(), &button.transform());

  // The button's own flag is not touched. An inactive ancestor is enough to hide it from find,
  // from the type search and from the plain search in children.
  panel.set_active(false);
  EXPECT_EQ(world.find("MainCanvas/UpPanel/ConsoleUIBtn"), nullptr);
  EXPECT_EQ(world.find("ConsoleUIBtn"), nullptr);
  EXPECT_EQ(root.get_component_in_children<Tagged>(), nullptr);
  // Passing true includes inactive objects, which shows that the component still exists and was
  // only skipped.
  EXPECT_EQ(root.get_components_in_children<Tagged>(true).size(), 1u);
  EXPECT_TRUE(world.find_objects_of_type<Tagged>().empty());
  // Only MainCanvas is left, as the panel takes the button with it.
  EXPECT_EQ(world.find_active_objects().size(), 1u);
}

TEST(Scenes, ATransformKindReplacesThePlainTransformInPlace) {
  struct Wide : engine::Transform {
    int created = 0;
    void on_create() override { ++created; }
  };
  struct Other : engine::Transform {};
  engine::World world;
  engine::SceneObject& parent = world.create_object("parent");
  engine::SceneObject& object = world.create_object("object", &parent.transform());
  engine::SceneObject& kid = world.create_object("kid", &object.transform());
  // A later sibling makes the index check below meaningful: a replacement added at the end of the
  // parent's children would get index 1 instead of 0.
  world.create_object("after", &parent.transform());
  object.transform().set_local_position({1, 2, 3});
  // The new transform takes over the parent, the sibling place, the children and the local
  // position, and the component count stays 1. Pointers to the earlier transform must not be used
  // after this.
  auto* wide = object.add_component<Wide>();
  EXPECT_EQ(&object.transform(), wide);
  EXPECT_EQ(object.component_count(), 1u);
  EXPECT_EQ(wide->parent(), &parent.transform());
  EXPECT_EQ(wide->sibling_index(), 0);
  EXPECT_EQ(kid.transform().parent(), wide);
  EXPECT_EQ(wide->local_position(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(object.get_component<Wide>(), wide);
  EXPECT_EQ(wide->created, 1) << "a transform kind gets its creation hook";
  EXPECT_EQ(object.add_component<Wide>(), wide) << "the same kind again: the one it has";
  auto capture = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink scope(capture);
  // Once the object has a Wide, a different kind is refused with null and one error, and the Wide
  // stays in place.
  EXPECT_EQ(object.add_component<Other>(), nullptr);
  EXPECT_EQ(&object.transform(), wide);
  EXPECT_EQ(capture->count(engine::LogLevel::error), 1u);
}

// A scene change asked for from a hook outside a frame must not free objects that are
// still on the stack (the caller's own object, the rest of an app-event round).
TEST(Scenes, ChangesAskedForFromHooksOutsideAFrameWaitForTheFrameEnd) {
  struct LoadsNext : engine::Component {
    int pauses = 0;
    void on_create() override { world().load_scene("next"); }
    void on_app_pause(bool) override {
      ++pauses;
      world().load_scene("next");
    }
  };
  engine::World world;
  world.register_scene("next", [](engine::World& w) { w.create_object("NextRoot"); });
  engine::SceneObject& object = world.create_object("boot");
  // The creation hook asks for the load while add_component is still running. Loading at once
  // would free object before the second component could be added to it.
  auto* first = object.add_component<LoadsNext>();
  auto* second = object.add_component<LoadsNext>();
  EXPECT_EQ(world.find("NextRoot"), nullptr);
  world.set_app_paused(true);
  EXPECT_EQ(first->pauses + second->pauses, 2) << "every component of the round still hears the event";
  // Four requests for the same scene are waiting by now, two from on_create and two from
  // on_app_pause.
  world.step(0.01);
  EXPECT_EQ(world.find("boot"), nullptr);
  EXPECT_EQ(world.find_objects_named("NextRoot").size(), 1u) << "repeated asks for one scene load it once";
}

TEST(Scenes, ASceneBuilderThatLoadsAnotherSceneFinishesFirst) {
  engine::World world;
  world.register_scene("last", [](engine::World& w) { w.create_object("LastRoot"); });
  world.register_scene("boot", [](engine::World& w) {
    engine::SceneObject& root = w.create_object("BootRoot");
    // Only noted here and carried out after this builder returns, so root stays valid for the line
    // below. It is still done before the outer load_scene returns.
    w.load_scene("last");
    root.set_name("BootRootBuilt");  // the builder's own object is still alive here
  });
  ASSERT_TRUE(world.load_scene("boot"));
  EXPECT_EQ(world.active_scene_name(), "last");
  EXPECT_NE(world.find("LastRoot"), nullptr);
  // Searched under the new name, since BootRoot would be missing after the rename even if the
  // object had survived.
  EXPECT_EQ(world.find("BootRootBuilt"), nullptr);
}

namespace {

// Counts what it sees of the world's extension as the world shuts down.
int ledger_closed_at_end = -1;

// The count is copied out in the destructor because the ledger is gone by the time the test can
// look. The starting value of -1 can't be mistaken for a count, so a destructor that never ran
// would show.
struct Ledger final : engine::WorldExtension {
  explicit Ledger(engine::World&) {}
  ~Ledger() override { ledger_closed_at_end = closed; }
  int closed = 0;
};

struct UsesLedger : engine::Component {
  void on_destroy() override { ++world().extension<Ledger>().closed; }
};

// The service captures this, so the counter must stay at its address as long as the world can
// step. in_step is sampled inside the service because the test reads it only after the step is
// over.
struct StepCounter final : engine::WorldExtension {
  explicit StepCounter(engine::World& world) {
    world.add_frame_service(engine::FramePhase::physics_step, [this, &world] {
      in_step = world.time().in_physics_step();
      ++steps;
    });
  }
  int steps = 0;
  bool in_step = false;
};

}  // namespace

TEST(WorldExtension, IsMadeOnceAndOutlivesTheDestructionHooksOfEveryObject) {
  auto world = std::make_unique<engine::World>();
  // find_extension only looks and creates nothing. extension makes the object on first use and
  // returns the same one afterwards.
  EXPECT_EQ(world->find_extension<Ledger>(), nullptr);
  Ledger& ledger = world->extension<Ledger>();
  EXPECT_EQ(&world->extension<Ledger>(), &ledger);
  world->create_object("a").add_component<UsesLedger>();
  world->create_object("b").add_component<UsesLedger>();
  world.reset();
  EXPECT_EQ(ledger_closed_at_end, 2) << "freed after both objects' on_destroy";
}

TEST(WorldExtension, PhysicsStepServicesRunInsideEachFixedStep) {
  engine::World world;
  auto& counter = world.extension<StepCounter>();
  world.step(0.05);  // two steps of 0.02, 0.01 left over
  EXPECT_EQ(counter.steps, 2);
  EXPECT_TRUE(counter.in_step);
  // The 0.01 s left over and this 0.01 s make one more step of 0.02 s.
  world.step(0.01);
  EXPECT_EQ(counter.steps, 3);
}
