/*
 * Runs coroutine routines on a world stepped by hand and checks when each wait resumes, and what
 * happens when a routine, its owner or the world ends first. start_routine runs a routine up to
 * its first wait, and later progress comes from world.step. Runner owns most routines and journals
 * the points they reach, often with the frame number. Where the lifetime of a coroutine frame
 * matters, a shared_ptr witness is copied into it, so a use count back at 1 shows that the frame
 * was freed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using Journal = std::vector<std::string>;

// Owns routines for the tests; the journal records each step they reach.
struct Runner : engine::Component {
  Journal journal;

  // With steps of 0.25 s the first wait ends in frame 1 at 0.25 s. The second then wait is due at
  // 1.25 s, which is frame 5, and the end of that same frame finishes the routine.
  engine::Routine waits() {
    journal.push_back("begin");
    co_await engine::NextFrame{};
    journal.push_back("next frame " + std::to_string(world().time().frame_count()));
    co_await engine::Seconds{1};
    journal.push_back("one second " + std::to_string(world().time().frame_count()));
    co_await engine::EndOfFrame{};
    journal.push_back("end of frame");
  }

  engine::Routine child(int frames) {
    for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
    journal.push_back("child done");
  }

  engine::Routine parent(int frames) {
    co_await child(frames);
    journal.push_back("parent resumed " + std::to_string(world().time().frame_count()));
  }

  // The coroutine keeps only a reference to flag, so the caller's variable must outlive the
  // routine.
  engine::Routine until(const bool& flag) {
    co_await engine::WaitUntil{[&flag] { return flag; }};
    journal.push_back("condition");
  }

  // The value of witness is one for the start plus one for each resumption. The loop has no exit
  // of its own, so the routine ends only when something stops it or frees it.
  engine::Routine forever(std::shared_ptr<int> witness) {
    for (;;) {
      ++*witness;
      co_await engine::NextFrame{};
    }
  }
};

// Something another layer could offer: done once its own state says so.
struct Operation {
  bool done = false;
  bool is_done() const { return done; }
};

struct Routines : ::testing::Test {
  engine::World world;
  Runner* runner = world.create_object("runner").add_component<Runner>();
};

}  // namespace

TEST_F(Routines, WaitsResumeAtTheirFrameOnTheVirtualClock) {
  runner->start_routine(runner->waits());
  EXPECT_EQ(runner->journal, (Journal{"begin"})) << "runs at once up to the first wait";
  world.step(0.25);
  EXPECT_EQ(runner->journal.back(), "next frame 1");
  for (int i = 0; i < 3; ++i) world.step(0.25);
  EXPECT_EQ(runner->journal.back(), "next frame 1") << "0.75 s of the second are over, not all of it";
  world.step(0.25);
  EXPECT_EQ(runner->journal, (Journal{"begin", "next frame 1", "one second 5", "end of frame"}));
}

TEST_F(Routines, SecondsFollowTimeScaleAndRealtimeDoesNot) {
  bool scaled_done = false, real_done = false;
  // A lambda coroutine refers to its closure instead of copying it, so the lambda needs a name and
  // must stay alive as long as the routine may resume. Calling a temporary lambda here would leave
  // the captures dangling after the first wait.
  auto wait_scaled = [&]() -> engine::Routine {
    co_await engine::Seconds{1};
    scaled_done = true;
  };
  auto wait_real = [&]() -> engine::Routine {
    co_await engine::SecondsRealtime{1};
    real_done = true;
  };
  runner->start_routine(wait_scaled());
  runner->start_routine(wait_real());
  // At half speed the first step of 1 s adds 0.5 s of game time and a full second of real time, so
  // only the real wait ends. The second step brings game time to 1 s.
  world.time().set_time_scale(0.5f);
  world.step(1.0);
  EXPECT_TRUE(real_done);
  EXPECT_FALSE(scaled_done);
  EXPECT_FLOAT_EQ(world.time().time(), 0.5f);
  world.step(1.0);
  EXPECT_TRUE(scaled_done);
}

TEST_F(Routines, TenStepsOfATenthMakeExactlyOneSecond) {
  bool done = false;
  auto wait = [&]() -> engine::Routine {
    co_await engine::Seconds{1};
    done = true;
  };
  runner->start_routine(wait());
  // Adding 0.1 ten times in plain doubles gives slightly less than 1, so a clock summed that way
  // would resume one step late. The wait has to end on the tenth step exactly.
  for (int i = 0; i < 9; ++i) world.step(0.1);
  EXPECT_FALSE(done);
  world.step(0.1);
  EXPECT_TRUE(done);
}

TEST_F(Routines, ChildRoutineResumesItsParentInTheFrameItEnds) {
  // The child waits for two frames and ends in frame 2. The parent journals the same frame number,
  // so the handover costs no extra frame.
  runner->start_routine(runner->parent(2));
  world.step(0.01);
  world.step(0.01);
  EXPECT_EQ(runner->journal, (Journal{"child done", "parent resumed 2"}));

  runner->journal.clear();
  // With zero frames the child never waits, so both entries appear before any step and the frame
  // count is still 2.
  runner->start_routine(runner->parent(0));
  EXPECT_EQ(runner->journal, (Journal{"child done", "parent resumed 2"})) << "a child that ends at once does not wait";
}

TEST_F(Routines, ConditionsAndPollablesAreCheckedOncePerFrame) {
  bool flag = true;
  runner->start_routine(runner->until(flag));
  EXPECT_TRUE(runner->journal.empty()) << "even a condition that holds waits for the next frame";
  world.step(0.01);
  EXPECT_EQ(runner->journal, (Journal{"condition"}));

  Operation operation;
  bool resumed = false;
  auto wait = [&]() -> engine::Routine {
    // Any object with is_done() can be awaited like this. The first step finds it unfinished, and
    // the second sees the changed flag and resumes the routine.
    co_await operation;
    resumed = true;
  };
  const engine::RoutineHandle handle = runner->start_routine(wait());
  world.step(0.01);
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(handle.is_done());
  operation.done = true;
  world.step(0.01);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(handle.is_done());
}

TEST_F(Routines, SeveralRoutinesRunAndAHandleCanBeAwaited) {
  auto witness_a = std::make_shared<int>(0), witness_b = std::make_shared<int>(0);
  const engine::RoutineHandle a = runner->start_routine(runner->forever(witness_a));
  runner->start_routine(runner->forever(witness_b));
  bool joined = false;
  auto join = [&]() -> engine::Routine {
    co_await a;
    joined = true;
  };
  // The join belongs to the world, not to runner, and waits on a handle instead of a child
  // routine.
  world.start_routine(join());
  world.step(0.01);
  world.step(0.01);
  // One pass at the start and one in each of the two steps make 3.
  EXPECT_EQ(*witness_a, 3);
  EXPECT_EQ(*witness_b, 3);
  // Stopping counts as an end for whoever awaits the handle, so join resumes although a never
  // finished by itself.
  runner->stop_routine(a);
  world.step(0.01);
  EXPECT_EQ(*witness_a, 3);
  EXPECT_EQ(*witness_b, 4);
  EXPECT_TRUE(joined);
  EXPECT_EQ(witness_a.use_count(), 1) << "a stopped routine's frame is freed";
}

TEST_F(Routines, RoutineEndsWithItsComponentWithoutLeakOrResumption) {
  auto witness = std::make_shared<int>(0);
  runner->start_routine(runner->forever(witness));
  // A second owner is needed, because a routine owned by runner would end together with the
  // component it destroys.
  auto* other = world.create_object("other").add_component<Runner>();
  auto destroy_then_wait = [&]() -> engine::Routine {
    co_await engine::NextFrame{};
    world.destroy(*runner);
  };
  other->start_routine(destroy_then_wait());
  // The order of starting decides the result: runner's routine resumes first and raises the
  // witness from 1 to 2, then the other one destroys runner. Both have ended after that step.
  EXPECT_EQ(world.routines().active_count(), 2u);
  world.step(0.01);  // the destroy comes after runner's routine resumed in this frame
  EXPECT_EQ(*witness, 2);
  EXPECT_EQ(witness.use_count(), 1) << "the frame was freed at the end of the frame";
  world.step(0.01);
  EXPECT_EQ(*witness, 2);
  EXPECT_EQ(world.routines().active_count(), 0u);
}

TEST_F(Routines, NoResumptionOnceDestroyIsRequested) {
  bool resumed = false;
  auto wait = [&]() -> engine::Routine {
    co_await engine::EndOfFrame{};
    resumed = true;
  };
  runner->start_routine(wait());
  // The routine already waits for the end of a frame, and the step below reaches one. The pending
  // destroy alone has to keep it from resuming.
  world.destroy(*runner);
  world.step(0.01);
  EXPECT_FALSE(resumed);
}

TEST_F(Routines, ARoutineMayStopItself) {
  int steps = 0;
  // Captured by reference because the handle exists only once start_routine has returned. The
  // routine must therefore wait before it uses self, or it would stop an empty handle.
  engine::RoutineHandle self;
  auto routine = [&]() -> engine::Routine {
    co_await engine::NextFrame{};
    // The frame has to survive this call, since the code after it still runs and uses it.
    runner->stop_routine(self);
    ++steps;  // runs on to its next wait
    co_await engine::NextFrame{};
    ++steps;
  };
  self = runner->start_routine(routine());
  world.step(0.01);
  world.step(0.01);
  EXPECT_EQ(steps, 1) << "stopped while running: never resumed again";
  EXPECT_TRUE(self.is_done());
}

TEST_F(Routines, AnEscapingExceptionEndsOnlyThatRoutine) {
  auto capture = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink scope(capture);
  auto throws = []() -> engine::Routine {
    co_await engine::NextFrame{};
    // An int is not a std::exception, so the error must be caught and logged without relying on
    // that base class.
    throw 1;
  };
  const engine::RoutineHandle handle = runner->start_routine(throws());
  world.step(0.01);
  EXPECT_TRUE(handle.is_done());
  EXPECT_EQ(capture->count(engine::LogLevel::error), 1u);
}

TEST_F(Routines, AStoppedParentIsNeverResumedByItsChildEvenWhenItsSlotIsReused) {
  bool old_parent_resumed = false, newcomer_resumed = false;
  auto short_child = []() -> engine::Routine { co_await engine::NextFrame{}; };
  auto long_child = []() -> engine::Routine { co_await engine::Seconds{10}; };
  auto old_parent = [&]() -> engine::Routine {
    co_await short_child();
    old_parent_resumed = true;
  };
  auto newcomer = [&]() -> engine::Routine {
    co_await long_child();
    newcomer_resumed = true;
  };
  // Stopping a parent does not stop the child it awaits. When that child ends it must not wake
  // whichever routine now holds its parent's slot.
  runner->stop_routine(runner->start_routine(old_parent()));  // freed at once; its child runs on
  runner->start_routine(newcomer());                          // takes the freed place
  world.step(0.01);                                           // the short child ends
  EXPECT_FALSE(old_parent_resumed);
  EXPECT_FALSE(newcomer_resumed) << "the newcomer waits for its own child, not the old one's";
  // The newcomer and its ten-second child remain; the short child and the old parent are gone.
  EXPECT_EQ(world.routines().active_count(), 2u);
}

TEST(RoutineShutdown, AFrameFreedWithTheWorldMayStopAnotherRoutine) {
  // A routine that stops its helper when it ends, however it ends. Stopping a helper whose
  // frame is already gone would touch freed memory: the address sanitizer build reports that;
  // every build checks that each guard ran once and that every frame was freed.
  struct StopsHelper {
    engine::RoutineScheduler* routines;
    engine::RoutineHandle helper;
    int* stops;
    ~StopsHelper() {
      routines->stop(helper);
      ++*stops;
    }
  };
  // The witness lives in each frame (coroutine parameters are copied into it).
  auto helper = [](std::shared_ptr<int> /*witness*/) -> engine::Routine {
    for (;;) co_await engine::NextFrame{};
  };
  auto leader = [](engine::RoutineScheduler* routines, engine::RoutineHandle to_stop, int* stops,
                   std::shared_ptr<int> /*witness*/) -> engine::Routine {
    // The guard lives in the coroutine frame, so its destructor runs when the suspended frame is
    // destroyed, although the loop never ends.
    const StopsHelper guard{routines, to_stop, stops};
    for (;;) co_await engine::NextFrame{};
  };
  int stops = 0;
  auto witness = std::make_shared<int>(0);
  auto world = std::make_unique<engine::World>();
  const engine::RoutineHandle started = world->start_routine(helper(witness));
  world->start_routine(leader(&world->routines(), started, &stops, witness));
  world->step(0.01);
  // One reference is the local variable and the other two are the copies in the helper's and the
  // leader's frames.
  EXPECT_EQ(witness.use_count(), 3);
  world.reset();  // the helper's frame goes first, then the leader's guard asks to stop it
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(witness.use_count(), 1) << "both frames were freed with the world";
}
