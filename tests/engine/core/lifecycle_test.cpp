/*
 * Pins down when component hooks run and in which order. Recorders write "label.hook" entries into
 * a journal shared by the test, and each test compares that journal with an exact sequence.
 * Clearing it between actions separates what a call does at once from what waits for the next
 * step. Component destruction is among the delayed effects, while creation, enabling and moves in
 * the hierarchy act immediately.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "recorder.h"

using engine_test::add_recorder;
using engine_test::Journal;
using engine_test::Recorder;

namespace {

// Keeps the entries with a given label prefix, in order.
Journal only(const Journal& journal, const std::string& label) {
  // The dot is part of the prefix, so label "b" does not also match a label that merely begins
  // with b. rfind with position 0 compares at the start of the entry alone.
  Journal kept;
  for (const auto& entry : journal)
    if (entry.rfind(label + ".", 0) == 0) kept.push_back(entry);
  return kept;
}

// Serves as a witness that frames still reach other components when a neighbour is plain or
// throws.
struct Counter : engine::Component {
  int frames = 0;
  void on_frame() override { ++frames; }
};

}  // namespace

TEST(Lifecycle, CreationRunsInsideAddAndFrameFollowsTheDocumentedOrder) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  engine::SceneObject& object = world.create_object("a");
  add_recorder(object, journal, "a");
  EXPECT_EQ(journal, (Journal{"a.create", "a.enable"})) << "creation hooks run before add returns";

  journal.clear();
  // One full physics step fits into 0.02 s. The first-frame hook comes before it and does not
  // return in the later frames.
  world.step(0.02);
  EXPECT_EQ(journal, (Journal{"a.first", "a.physics", "a.frame", "a.late", "a.gui"}));

  journal.clear();
  world.step(0.05);  // 0.05 s covers two 0.02 s steps, 0.01 s carries over
  EXPECT_EQ(journal, (Journal{"a.physics", "a.physics", "a.frame", "a.late", "a.gui"}));
  journal.clear();
  world.step(0.01);  // the carried 0.01 s completes a third
  EXPECT_EQ(journal, (Journal{"a.physics", "a.frame", "a.late", "a.gui"}));
}

TEST(Lifecycle, ServicesRunAtTheirPhase) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  add_recorder(world.create_object("a"), journal, "a");
  world.add_frame_service(engine::FramePhase::frame_start, [&] { journal.push_back("start"); });
  world.add_frame_service(engine::FramePhase::render, [&] { journal.push_back("render"); });
  const auto end = world.add_frame_service(engine::FramePhase::gui_end, [&] { journal.push_back("gui_end"); });
  journal.clear();
  // A millisecond is too short for a 0.02 s physics step, so no physics entry gets between the
  // phases under test. The same short step is used in many tests below.
  world.step(0.001);
  EXPECT_EQ(journal, (Journal{"start", "a.first", "a.frame", "a.late", "render", "a.gui", "gui_end"}));
  // The value returned by add_frame_service is what identifies the service for removal; the other
  // two keep running.
  world.remove_frame_service(end);
  journal.clear();
  world.step(0.001);
  EXPECT_EQ(journal, (Journal{"start", "a.frame", "a.late", "render", "a.gui"}));
}

TEST(Lifecycle, ComponentAddedDuringFrameStartsNextFrame) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  engine::SceneObject& object = world.create_object("a");
  Recorder* a = add_recorder(object, journal, "a");
  // Gets a's first-frame hook out of the way, so the journals below hold what the addition causes.
  world.step(0.001);
  a->once_in_frame = [&](Recorder& self) { add_recorder(self.object(), journal, "b"); };
  journal.clear();
  world.step(0.001);
  // The new component is created and enabled inside a's frame hook, but gets no late or gui hook
  // in that same frame. Its first full frame is the next one.
  EXPECT_EQ(journal, (Journal{"a.frame", "b.create", "b.enable", "a.late", "a.gui"}));
  journal.clear();
  world.step(0.001);
  EXPECT_EQ(only(journal, "b"), (Journal{"b.first", "b.frame", "b.late", "b.gui"}));
}

TEST(Lifecycle, DestroyDuringFrameStopsHooksAndTakesEffectAtFrameEnd) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  engine::SceneObject& object = world.create_object("a");
  Recorder* first = add_recorder(object, journal, "a");
  Recorder* victim = add_recorder(world.create_object("b"), journal, "b");
  world.step(0.001);
  engine::Handle<Recorder> handle = victim;
  first->once_in_frame = [&](Recorder& self) {
    // Destroys the component and not its object. Since a runs before b, b's frame hook is already
    // suppressed in this frame, while its disable and destroy hooks wait for the end.
    self.world().destroy(*victim);
    EXPECT_EQ(handle.get(), victim) << "still readable until the end of the frame";
  };
  journal.clear();
  world.step(0.001);
  EXPECT_EQ(journal, (Journal{"a.frame", "a.late", "a.gui", "b.disable", "b.destroy"}));
  EXPECT_EQ(handle.get(), nullptr);
  EXPECT_EQ(world.find("b")->component_count(), 1u) << "only the transform is left";
}

TEST(Lifecycle, DestroyingAnObjectTakesItsChildrenParentsFirst) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  engine::SceneObject& parent = world.create_object("p");
  engine::SceneObject& child = world.create_object("c", &parent.transform());
  add_recorder(parent, journal, "p");
  add_recorder(child, journal, "c");
  engine::Handle<engine::SceneObject> child_handle = &child;
  world.destroy(parent);
  // Clearing after the destroy call proves that the hooks come from the step. Neither object gets
  // a frame hook in it, and the child goes although it was not named.
  journal.clear();
  world.step(0.001);
  EXPECT_EQ(journal, (Journal{"p.disable", "p.destroy", "c.disable", "c.destroy"}));
  EXPECT_FALSE(child_handle);
  EXPECT_EQ(world.object_count(), 0u);
}

TEST(Lifecycle, EnableDisableAndActivityFollowTheHierarchy) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  engine::SceneObject& parent = world.create_object("p");
  engine::SceneObject& child = world.create_object("c", &parent.transform());
  Recorder* c = add_recorder(child, journal, "c");
  journal.clear();

  // Activity has two levels: the child's own flag stays true while the parent switches it off in
  // the hierarchy.
  parent.set_active(false);
  EXPECT_FALSE(child.active_in_hierarchy());
  EXPECT_TRUE(child.active_self());
  c->set_enabled(false);  // already off through the parent: nothing sent
  // A component is enabled when its own flag and its object's activity both allow it. With the
  // flag off, reactivating the parent sends nothing, and the enable comes when the flag is set
  // again.
  parent.set_active(true);
  EXPECT_EQ(journal, (Journal{"c.disable"}));
  c->set_enabled(true);
  EXPECT_EQ(journal, (Journal{"c.disable", "c.enable"}));

  // Moving under an inactive parent deactivates; moving out reactivates.
  engine::SceneObject& off = world.create_object("off");
  off.set_active(false);
  journal.clear();
  // Both moves take effect without a step, so code that reparents must expect enable and disable
  // hooks to run inside set_parent.
  child.transform().set_parent(&off.transform());
  child.transform().set_parent(nullptr);
  EXPECT_EQ(journal, (Journal{"c.disable", "c.enable"}));
}

TEST(Lifecycle, FirstFrameWaitsUntilEnabledAndSkippedComponentsGetNoFrameHooks) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  engine::SceneObject& object = world.create_object("a");
  object.set_active(false);
  add_recorder(object, journal, "a");
  EXPECT_EQ(journal, (Journal{"a.create"})) << "created even on an inactive object, not enabled";
  // A frame that passes while the object is inactive does not use up the first-frame hook; it is
  // still sent once the object is active.
  world.step(0.001);
  EXPECT_EQ(journal, (Journal{"a.create"}));
  object.set_active(true);
  world.step(0.001);
  EXPECT_EQ(journal, (Journal{"a.create", "a.enable", "a.first", "a.frame", "a.late", "a.gui"}));
}

TEST(Lifecycle, CreationBatchDefersHooksUntilTheTreeIsBuilt) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  {
    // While the batch lives, hooks are held back. Its destructor sends them, root first, with
    // create and enable paired for each component, so a create hook can already see the whole
    // tree.
    engine::World::CreationBatch batch(world);
    engine::SceneObject& root = world.create_object("root");
    add_recorder(root, journal, "r");
    add_recorder(world.create_object("kid", &root.transform()), journal, "k");
    EXPECT_TRUE(journal.empty());
  }
  EXPECT_EQ(journal, (Journal{"r.create", "r.enable", "k.create", "k.enable"}));
}

TEST(Lifecycle, AppEventsReachActiveEnabledComponents) {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  engine::World world;
  add_recorder(world.create_object("a"), journal, "a");
  Recorder* off = add_recorder(world.create_object("b"), journal, "b");
  off->set_enabled(false);
  journal.clear();
  world.set_app_paused(true);
  world.set_app_paused(false);
  // Visibility is addressed to one component and arrives although b is disabled, unlike pause,
  // resume and quit, which skip it.
  world.send_visibility(*off, true);
  world.dispatch_app_quit();
  // The second call sends nothing: the quit hook runs once per world.
  world.dispatch_app_quit();
  EXPECT_EQ(journal, (Journal{"a.pause", "a.resume", "b.visible", "a.quit"}));
  EXPECT_TRUE(world.quit_requested());
}

TEST(Lifecycle, WorldShutdownSendsDestroyHooks) {
  Journal journal;
  {
    // The inner block ends the world while the journal still exists. Components get disable before
    // destroy here too, without a further step.
    engine::World world;
    add_recorder(world.create_object("a"), journal, "a");
    journal.clear();
  }
  EXPECT_EQ(journal, (Journal{"a.disable", "a.destroy"}));
}

TEST(Lifecycle, NonOverridingComponentsLeaveTheFrameListsAndOverridersKeepRunning) {
  engine::World world;
  // Overrides no hook, so it has nothing to be called for; the counter on the same object must
  // still get each of the three frames.
  struct Plain : engine::Component {};
  engine::SceneObject& object = world.create_object("a");
  object.add_component<Plain>();
  auto* counter = object.add_component<Counter>();
  for (int i = 0; i < 3; ++i) world.step(0.001);
  EXPECT_EQ(counter->frames, 3);
}

TEST(Lifecycle, MisuseIsReportedAndChangesNothing) {
  engine::World world;
  auto capture = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink scope(capture);
  engine::SceneObject& a = world.create_object("a");
  engine::SceneObject& b = world.create_object("b", &a.transform());
  // Would make a cycle, as b is already a child of a. It is refused with false, and the old parent
  // stays.
  EXPECT_FALSE(a.transform().set_parent(&b.transform()));
  EXPECT_EQ(b.transform().parent(), &a.transform());
  // An object keeps its transform for life, so destroying it alone is refused and the count is
  // still 1 after a step.
  world.destroy(a.transform());
  world.step(0.001);
  EXPECT_EQ(a.component_count(), 1u);
  world.destroy(a);
  // The object is marked for destruction but not yet freed, so it can be asked; adding to it gives
  // null. The three refusals log one error each.
  EXPECT_EQ(a.add_component<Counter>(), nullptr);
  EXPECT_EQ(capture->count(engine::LogLevel::error), 3u);
}

TEST(Lifecycle, ComponentThatDestroysItselfWhenCreatedNeverRunsAFrame) {
  struct SelfRemoving : Recorder {
    void on_create() override {
      Recorder::on_create();
      // Asks for destruction from inside the create hook, before the component would have been
      // enabled.
      world().destroy(*this);
    }
  };
  Journal journal;
  engine::World world;
  engine::SceneObject& object = world.create_object("a");
  auto* c = object.add_component<SelfRemoving>();
  // The journal is attached after add_component has returned. The create hook has run by then and
  // leaves no entry.
  c->journal = &journal;
  c->label = "s";
  EXPECT_TRUE(c->is_destroying());
  // Long enough for a physics step, so the journal also shows that no physics hook reached the
  // component.
  world.step(0.02);
  EXPECT_EQ(journal, (Journal{"s.destroy"})) << "never enabled, so no disable; no frame hooks";
  EXPECT_EQ(object.component_count(), 1u);
}

TEST(Lifecycle, AThrowingHookIsLoggedAndTheFrameGoesOn) {
  struct Throws : engine::Component {
    void on_frame() override { throw std::runtime_error("broken"); }
  };
  engine::World world;
  auto capture = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink scope(capture);
  world.create_object("bad").add_component<Throws>();
  // Created after the throwing one, so its count of 1 shows that the exception did not cut the
  // frame short.
  auto* counter = world.create_object("good").add_component<Counter>();
  // Throws a plain int, which has no message to report, so exceptions not derived from
  // std::exception must be caught as well.
  world.add_frame_service(engine::FramePhase::render, [] { throw 3; });
  world.step(0.01);
  EXPECT_EQ(counter->frames, 1);
  EXPECT_TRUE(capture->contains(engine::LogLevel::error, "exception in on_frame of \"bad\": broken"));
  EXPECT_TRUE(capture->contains(engine::LogLevel::error, "exception in a frame service"));
}
