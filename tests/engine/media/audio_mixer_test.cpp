/*
 * Plays sounds through a world's AudioMixer, records the mix to a WAV file and loads that file
 * back to measure what was heard. Time moves only through world.step, so the number of steps fixes
 * the exact number of frames written. Tests start sounds between steps, stop the recording, and
 * then compare loudness, onset and length with values worked out from the fixture tone. The last
 * two tests use the mixer without the fixture, for attached outputs and for a recording that
 * cannot be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/audio_clip.h"
#include "engine/media/audio_mixer.h"
#include "engine/media/audio_source.h"
#include "media_files.h"

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

namespace {

struct Heard {
  float peak = 0;
  std::int64_t first_loud = -1;  // first frame above a thousandth
  std::int64_t frames = 0;
};

// On a file that does not load it records a failure and returns the defaults, so the caller's own
// checks still run.
Heard listen(const std::string& wav) {
  auto clip = AudioClip::load_file(wav);
  EXPECT_TRUE(clip) << clip.error().message;
  Heard heard;
  if (!clip) return heard;
  EXPECT_EQ(clip.value()->channels(), 2);
  EXPECT_EQ(clip.value()->sample_rate(), 48000);
  heard.frames = clip.value()->frames();
  for (std::int64_t f = 0; f < heard.frames; ++f) {
    // A frame is as loud as its louder channel, so a sound on one side only is not missed.
    const float s = std::max(std::fabs(clip.value()->sample(f, 0)), std::fabs(clip.value()->sample(f, 1)));
    heard.peak = std::max(heard.peak, s);
    if (s > 1e-3f && heard.first_loud < 0) heard.first_loud = f;
  }
  return heard;
}

class AudioMixerTest : public ::testing::Test {
 protected:
  // Recording starts before the first step, so frame 0 of the file is the world's beginning. The
  // set-up is done here and not in a constructor because ASSERT needs a function that returns
  // void.
  void SetUp() override {
    auto loaded = AudioClip::load_file(engine_test::fixture("tone.wav"));
    ASSERT_TRUE(loaded) << loaded.error().message;
    tone = loaded.value();
    source = world.create_object("speaker").add_component<AudioSource>();
    ASSERT_TRUE(AudioMixer::of(world).record_to(recording));
  }
  void run(int frames) {
    // At 48000 frames a second, each step of 0.02 s adds 960 frames.
    for (int i = 0; i < frames; ++i) world.step(0.02);
  }

  // The folder comes first because the recording's path is taken from it. The world is declared
  // later and so is destroyed before the folder.
  engine_test::ScratchFolder scratch{"mixer"};
  std::string recording = scratch.file("mix.wav");
  engine::World world;
  std::shared_ptr<AudioClip> tone;
  // Owned by the world, so it must not be used once its object is destroyed.
  AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioMixerTest, AOneShotIsMixedAtItsVolumeFromTheFrameAfterItWasPlayed) {
  run(10);  // 0.2 s of silence
  source->play_one_shot(tone, 0.5f);
  run(40);
  AudioMixer::of(world).stop_recording();
  const Heard heard = listen(recording);
  // 10 and 40 steps of 960 frames give 48000. The tone lasts 24000 frames, 25 steps, so it ends
  // well within the second run.
  EXPECT_EQ(heard.frames, 48000) << "exactly the second the frames covered";
  EXPECT_NEAR(heard.peak, 0.125f * 0.5f, 2e-4f);
  // The ten silent steps cover 9600 frames. A sine begins at zero, so its first samples may stay
  // below the threshold, which the tolerance of 4 allows.
  EXPECT_NEAR(static_cast<double>(heard.first_loud), 9600, 4);
  EXPECT_EQ(AudioMixer::of(world).voice_count(), 0u) << "the half-second tone has ended";
}

TEST_F(AudioMixerTest, ARecordingIsAPlayableFileAfterEveryFrameAsIfTheProcessWereKilled) {
  source->play_one_shot(tone);
  run(10);
  // Still open: what a killed process would leave behind.
  const Heard heard = listen(recording);
  // The file is read while recording goes on, so its header must already state the 9600 frames
  // written so far.
  EXPECT_EQ(heard.frames, 9600);
  EXPECT_NEAR(heard.peak, 0.125f, 2e-4f);
}

TEST_F(AudioMixerTest, OneShotsOverlapAndTheSumIsHeldToFullScale) {
  source->volume_ = 1;
  source->play_one_shot(tone);
  source->play_one_shot(tone);
  run(5);
  for (int i = 0; i < 10; ++i) source->play_one_shot(tone);  // ten at an eighth each: 1.25
  // The first two tones last 25 steps and are still playing, so the sum goes past full scale and
  // must be held at 1.
  run(5);
  AudioMixer::of(world).stop_recording();
  auto mixed = AudioClip::load_file(recording);
  ASSERT_TRUE(mixed);
  float first = 0, later = 0;
  // The first five steps fill frames 0 to 4799 with two tones, 2 x 0.125 = 0.25. The louder part
  // starts at 4800.
  for (std::int64_t f = 0; f < 4800; ++f) first = std::max(first, std::fabs(mixed.value()->sample(f, 0)));
  for (std::int64_t f = 4800; f < 9600; ++f) later = std::max(later, std::fabs(mixed.value()->sample(f, 0)));
  EXPECT_NEAR(first, 0.25f, 5e-4f);
  EXPECT_NEAR(later, 1.0f, 1e-3f);
}

TEST_F(AudioMixerTest, TheSourceVolumeStopAndDestructionShapeWhatIsHeard) {
  source->clip_ = tone;
  source->loop_ = true;
  source->volume_ = 0.25f;
  source->play();
  // 50 steps are 48000 frames, two full rounds of the tone, so it is still playing only because it
  // loops.
  run(50);  // a second of a looping half-second tone
  EXPECT_TRUE(source->is_playing());
  source->stop();
  EXPECT_FALSE(source->is_playing());
  run(5);
  source->play_one_shot(tone);
  // Destroyed before any step has mixed the one-shot. The source pointer is not used after this.
  world.destroy(source->object());
  run(5);
  AudioMixer::of(world).stop_recording();
  const Heard heard = listen(recording);
  EXPECT_NEAR(heard.peak, 0.125f * 0.25f, 2e-4f) << "the one-shot went with its source";
  // Only 5 of the one-shot's 25 steps have passed, so a count of zero means that it ended with its
  // source and not by reaching its end.
  EXPECT_EQ(AudioMixer::of(world).voice_count(), 0u);
}

TEST_F(AudioMixerTest, VolumesThatAreNotNumbersAreErrorLinesAndSilence) {
  auto errors = std::make_shared<engine::CaptureSink>();
  engine::ScopedLogSink sink(errors);
  // A bad volume for a single shot refuses that shot, so no voice is created.
  source->play_one_shot(tone, std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(errors->contains(engine::LogLevel::error, "AudioSource on \"speaker\": one-shot volume is not a number"));
  EXPECT_EQ(AudioMixer::of(world).voice_count(), 0u);

  // A bad volume on the source is handled differently: the sound is accepted but contributes
  // silence, and the error line says so.
  source->volume_ = std::numeric_limits<float>::quiet_NaN();
  source->play_one_shot(tone);
  EXPECT_TRUE(errors->contains(engine::LogLevel::error,
                               "AudioSource on \"speaker\": volume is not a number; playing silently"));
  run(5);
  AudioMixer::of(world).stop_recording();
  EXPECT_EQ(listen(recording).peak, 0.0f);
}

TEST_F(AudioMixerTest, AStallOfAnHourMixesOneSecondNotAnHour) {
  run(1);
  world.step(3600);
  AudioMixer::of(world).stop_recording();
  // The ordinary step gives 960 frames and the long one is limited to 48000, where a full hour
  // would be 172,800,000.
  EXPECT_EQ(listen(recording).frames, 960 + 48000);
}

// An output receives one block per step while attached; the step after its removal must add none.
TEST(AudioDevice, AnAttachedOutputGetsEachFramesBlockUntilItIsRemoved) {
  struct Device final : engine::AudioOutput {
    std::vector<std::size_t> blocks;  // stereo frames per block
    // The span holds left and right samples, so half its size is the number of frames.
    void write(std::span<const float> stereo) override { blocks.push_back(stereo.size() / 2); }
  };
  engine::World world;
  auto device = std::make_shared<Device>();
  AudioMixer::of(world).add_output(device);
  world.step(0.02);
  world.step(1.0 / 60);
  world.step(1.0 / 60);
  world.step(1.0 / 60);
  AudioMixer::of(world).remove_output(device.get());
  world.step(0.02);
  // 960, then 800 a frame at 60 frames a second with no sample lost to rounding.
  EXPECT_EQ(device->blocks, (std::vector<std::size_t>{960, 800, 800, 800}));
}

// Opening the file fails within record_to itself, so the caller learns of it at once and not at a
// later step.
TEST(AudioRecording, AnUnwritablePathIsAClearError) {
  engine::World world;
  auto started = AudioMixer::of(world).record_to("/no/such/folder/mix.wav");
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().message.find("WAV recording \"/no/such/folder/mix.wav\""), std::string::npos);
}
