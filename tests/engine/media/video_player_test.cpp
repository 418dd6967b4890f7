/*
 * Steps a World by hand and watches a VideoPlayer in it through its events, its state and the
 * captured log. The fixture clips hold ten 64 x 48 frames at 10 a second, so at normal speed a 0.1
 * s step is worth one frame and the expected frame numbers follow from the time stepped. The
 * parameterised tests share a fixture that records announced frames, and the others build their
 * own worlds. Where errors are expected, the log sink is installed before the player is created,
 * so nothing it logs is missed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/video_player.h"
#include "media_files.h"

using engine::VideoPlayer;
using engine_test::fixture;

namespace {

// Close enough after the trip through YUV 4:2:0 and back.
void expect_colour(engine::Rgba8 pixel, engine::Rgba8 expected, const std::string& where) {
  // With a tolerance of 24 a channel expected at 255 passes from 231 up, and one expected at 0
  // passes up to 24. Alpha has to match exactly.
  EXPECT_LE(std::abs(pixel.r - expected.r), 24) << where;
  EXPECT_LE(std::abs(pixel.g - expected.g), 24) << where;
  EXPECT_LE(std::abs(pixel.b - expected.b), 24) << where;
  EXPECT_EQ(pixel.a, 255) << where;
}

class VideoPlayerTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The address is set after the component is added, so nothing plays until the test calls prepare
  // or play. The world keeps the player; the reference is good only while the fixture lives.
  VideoPlayer& player(const std::string& url) {
    VideoPlayer& p = *world.create_object("screen").add_component<VideoPlayer>();
    p.url_ = url;
    p.send_frame_ready_events_ = true;
    p.frame_ready.push_back([this](VideoPlayer& from, std::int64_t frame) {
      frames.push_back(frame);
      // The picture is taken inside the event, while the texture still shows frame 4; by the end
      // of the run later frames have replaced it.
      if (frame == 4) frame_four = from.texture()->pixels();
    });
    p.prepare_completed.push_back([this](VideoPlayer&) { ++prepared; });
    return p;
  }
  void run(int steps) {
    for (int i = 0; i < steps; ++i) world.step(0.1);
  }

  engine::World world;
  std::vector<std::int64_t> frames;
  engine::PixelImage frame_four;
  int prepared = 0;
};

}  // namespace

TEST_P(VideoPlayerTest, PlaysEveryFrameOnceIntoATextureAndStopsAtTheEnd) {
  VideoPlayer& video = player(fixture(GetParam()));
  video.prepare();
  EXPECT_TRUE(video.is_prepared());
  EXPECT_EQ(prepared, 0) << "announced in the next frame";
  EXPECT_EQ(video.frame_count(), 10);
  EXPECT_DOUBLE_EQ(video.frame_rate(), 10);
  EXPECT_EQ(video.width(), 64);
  EXPECT_EQ(video.height(), 48);
  run(1);
  EXPECT_EQ(prepared, 1);
  EXPECT_TRUE(frames.empty()) << "prepared, not playing";

  video.play();
  // Ten frames last 1.0 s and this steps 1.2 s, so the spare steps would reveal a repeated frame
  // or a player that does not stop.
  run(12);
  EXPECT_EQ(frames, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_FALSE(video.is_playing());
  ASSERT_EQ(frame_four.width(), 64);
  // The colours meet at x 32. Sampling at 8 and 56, halfway down, stays well clear of the seam,
  // where subsampled chroma blends the two.
  expect_colour(frame_four.at(8, 24), {255, 0, 0, 255}, "left half");
  expect_colour(frame_four.at(56, 24), {0, 0, 255, 255}, "right half");
}

TEST_P(VideoPlayerTest, LoopsFromFrameZeroAndSpeedScalesThePace) {
  VideoPlayer& video = player(fixture(GetParam()));
  video.is_looping_ = true;
  video.playback_speed_ = 2;
  video.play();
  run(7);  // 1.4 s of video: ten frames, then four more from the start
  // Each step is worth 0.2 s of video, so seven steps reach position 14. Counting frame 0, that
  // makes 15 events: 0 to 9, then 0 to 4.
  EXPECT_EQ(frames, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4}));
  EXPECT_TRUE(video.is_playing());
  video.pause();
  run(3);
  EXPECT_EQ(frames.size(), 15u);
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoPlayerTest, ::testing::Values("halves.mp4", "halves.webm"));

TEST(VideoPlayer, PlaysOnCreationWhenItsEditorValuesSaySo) {
  engine::World world;
  const auto factory = engine::ComponentFactory::of<VideoPlayer>("VideoPlayer");
  auto* video = static_cast<VideoPlayer*>(world.create_object("screen").add_component(
      factory, [](engine::Component& c) { static_cast<VideoPlayer&>(c).url_ = "file://" + fixture("halves.mp4"); }));
  // The callback sets the address before the component wakes, so playback has begun before the
  // first step. The 0.25 s step then lands at 2.5 frames, which shows frame 2.
  EXPECT_TRUE(video->is_playing());
  world.step(0.25);
  EXPECT_EQ(video->frame(), 2);
  EXPECT_EQ(video->texture()->width(), 64);

  // An address set after creation, as a neighbouring component does in its own hook.
  auto& later = *world.create_object("later").add_component<VideoPlayer>();
  EXPECT_FALSE(later.is_playing());
  later.url_ = fixture("halves.webm");
  // One step both notices the new address and advances the clip by its 0.1 s, hence frame 1 and
  // not 0.
  world.step(0.1);
  EXPECT_TRUE(later.is_playing());
  EXPECT_EQ(later.frame(), 1) << "0.1 s in at 10 frames a second";

  auto& idle = *world.create_object("idle").add_component<VideoPlayer>();
  idle.play_on_awake_ = false;
  idle.url_ = fixture("halves.webm");
  world.step(0.1);
  EXPECT_FALSE(idle.is_prepared());
}

TEST(VideoPlayer, MissingDamagedOrTruncatedFilesAreErrorsNotCrashes) {
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  engine_test::ScratchFolder scratch("video");
  const auto mp4 = engine_test::read_bytes(fixture("halves.mp4"));
  const auto webm = engine_test::read_bytes(fixture("halves.webm"));
  const std::string cases[] = {
      scratch.file("missing.mp4"),
      scratch.write("text.mp4", std::vector<std::uint8_t>(3000, 'x')),
      scratch.write("cut.mp4", engine_test::cut(mp4, 0.5)),
      scratch.write("empty.webm", {}),
      "https://example.invalid/clip.mp4",
  };
  for (const std::string& url : cases) {
    engine::World world;
    VideoPlayer& video = *world.create_object("screen").add_component<VideoPlayer>();
    // Declared inside the loop, so a message from an earlier case cannot satisfy this one.
    std::string reported;
    video.error_received.push_back([&](VideoPlayer&, const std::string& message) { reported = message; });
    video.url_ = url;
    video.play();
    EXPECT_FALSE(video.is_playing()) << url;
    EXPECT_FALSE(reported.empty()) << url;
    EXPECT_TRUE(errors->contains(engine::LogLevel::error, "VideoPlayer on \"screen\": ")) << url;
    world.step(0.1);
  }
  // Damage inside the stream: whatever decodes is shown, and the end still comes.
  for (const auto& damaged :
       {engine_test::scramble(mp4, 2000), engine_test::cut(webm, 0.6), engine_test::scramble(webm, 400)}) {
    engine::World world;
    VideoPlayer& video = *world.create_object("screen").add_component<VideoPlayer>();
    video.url_ = scratch.write("damaged", damaged);
    // Looping sends the player through the damaged stretch again after a restart. There are no
    // expectations here: the round passes if all 40 steps, 4 s of world time, return.
    video.is_looping_ = true;
    video.play();
    for (int i = 0; i < 40; ++i) world.step(0.1);
  }
}

TEST(VideoPlayer, PlaybackSpeedsOutOfRangeAreHeldWithOneErrorLineEach) {
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  engine::World world;
  VideoPlayer& video = *world.create_object("screen").add_component<VideoPlayer>();
  video.url_ = fixture("halves.mp4");
  video.playback_speed_ = std::numeric_limits<float>::quiet_NaN();
  video.play();
  for (int i = 0; i < 5; ++i) world.step(0.1);
  // Five steps with the same bad speed log one line between them, so the report is not repeated
  // per frame.
  EXPECT_EQ(errors->count(engine::LogLevel::error), 1u);
  EXPECT_LE(video.frame(), 0);

  // Far too fast on a loop: held at 100 times, and each engine frame still ends.
  VideoPlayer& racer = *world.create_object("racer").add_component<VideoPlayer>();
  racer.url_ = fixture("halves.webm");
  racer.is_looping_ = true;
  // At the held speed of 100 a 0.1 s step is worth 10 s of video, ten passes over the one-second
  // clip, so a step has to cope with many restarts.
  racer.playback_speed_ = 1e30f;
  racer.play();
  for (int i = 0; i < 5; ++i) world.step(0.1);
  EXPECT_TRUE(errors->contains(engine::LogLevel::error,
                               "VideoPlayer on \"racer\": playback speed must be a number from 0 to 100; held at 100"));
  EXPECT_TRUE(racer.is_playing());
}
