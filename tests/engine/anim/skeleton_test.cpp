/*
 * Plays small skeleton animations, parsed from JSON text, on a player inside a real world, and
 * compares the callbacks heard with an expected list. Data flows from the parser into the player's
 * skeleton, set_animation hands back a track entry, and stepping the world advances it. Handlers
 * sit on the entry or on the player and write into locals of the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_player.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

TEST(SkeletonPlayer, EventsFireAtTheirTimeOncePerLoopWithStartCompleteAndEnd) {
  auto data = read_skeleton_animations(R"({"animations": [
      {"name": "attack", "duration": 1, "events": [{"name": "hit", "time": 0.5, "int": 2}, {"name": "swing", "time": 0}]},
      {"name": "idle", "duration": 2}]})",
                                       "hero");
  ASSERT_TRUE(data) << data.error().message;
  World world;
  auto* player = world.create_object("hero").add_component<SkeletonPlayer>();
  player->skeleton = data.value();
  std::vector<std::string> heard;
  auto entry = player->set_animation(0, "attack", true);
  ASSERT_TRUE(entry);
  // Handlers attached after set_animation still hear "start", because it is sent during the first
  // step and not inside the call.
  entry->start = [&](TrackEntry&) { heard.push_back("start"); };
  entry->complete = [&](TrackEntry& e) { heard.push_back("complete " + std::to_string(e.track_index())); };
  entry->end = [&](TrackEntry&) { heard.push_back("end"); };
  entry->event = [&](TrackEntry& e, const SkeletonEvent& event) {
    heard.push_back(event.name + " " + std::to_string(event.int_value) + " at " +
                    std::to_string(e.track_time()).substr(0, 3));
  };
  player->on_event = [&](TrackEntry&, const SkeletonEvent& event) { heard.push_back("player " + event.name); };
  // Six steps reach 1.5 s. The event at time 0 fires in the first step, when the track already
  // reads 0.25 (cut to "0.2"), and again at 1.0, right after the loop completes.
  for (int i = 0; i < 6; ++i) world.step(0.25);
  EXPECT_EQ(heard,
            (std::vector<std::string>{"start", "swing 0 at 0.2", "player swing", "hit 2 at 0.5", "player hit",
                                      "complete 0", "swing 0 at 1.0", "player swing", "hit 2 at 1.5", "player hit"}));
  heard.clear();
  player->set_animation(0, "idle", false);
  EXPECT_EQ(heard, (std::vector<std::string>{"end"})) << "the replaced entry ends";

  auto sink = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(sink);
  EXPECT_EQ(player->set_animation(0, "fly", false), nullptr);
  EXPECT_TRUE(sink->contains(LogLevel::error, "no animation \"fly\""));
  // An event at 2 s lies outside its 1 s animation, so the whole document is refused.
  EXPECT_FALSE(read_skeleton_animations(
      R"({"animations": [{"name": "a", "duration": 1, "events": [{"name": "e", "time": 2}]}]})", "bad"));
}

TEST(SkeletonPlayer, AnAnimationWithoutLoopingCompletesOnceAndHolds) {
  auto data = read_skeleton_animations(R"({"animations": [{"name": "die", "duration": 0.5}]})", "hero");
  ASSERT_TRUE(data);
  World world;
  auto* player = world.create_object("hero").add_component<SkeletonPlayer>();
  player->skeleton = data.value();
  int completes = 0;
  player->on_complete = [&](TrackEntry&) { ++completes; };
  auto entry = player->set_animation(0, "die", false);
  // The end is reached on the second step; the eight after it would expose a repeated completion
  // or a time running past 0.5.
  for (int i = 0; i < 10; ++i) world.step(0.25);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(entry->is_complete());
  EXPECT_EQ(entry->animation_time(), 0.5f);
}

}  // namespace
}  // namespace engine
