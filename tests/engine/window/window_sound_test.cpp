// The mixer's stream through the sound system to a device: the system's file-writing
// driver stands in for speakers, so what reaches the device can be read back.
#include "engine/window/window_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/media/audio_clip.h"
#include "engine/media/audio_source.h"

namespace engine {
namespace {

class WindowSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::filesystem::temp_directory_path() / ("window-sound-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto opened = WindowSound::open();
    ASSERT_TRUE(opened) << opened.error().message;
    sound = std::move(opened.value());
  }
  void TearDown() override { std::filesystem::remove(file); }

  std::filesystem::path file;
  std::shared_ptr<WindowSound> sound;
};

TEST_F(WindowSoundTest, AOneShotReachesTheDeviceAtItsVolume) {
  World world;
  AudioMixer::of(world).add_output(sound);
  auto clip = std::make_shared<AudioClip>(std::vector<float>(4800, 0.8f), 1, AudioMixer::kSampleRate);
  auto* source = world.create_object("Speaker").add_component<AudioSource>();
  source->play_one_shot(clip, 0.5f);
  for (int frame = 0; frame < 12; ++frame) world.step(1.0 / 60);
  // The device plays in real time: let it take in the queued fifth of a second.
  for (int wait = 0; wait < 100 && sound->queued_seconds() > 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  AudioMixer::of(world).remove_output(sound.get());
  sound.reset();

  std::ifstream in(file, std::ios::binary);
  std::vector<float> played;
  for (float sample = 0; in.read(reinterpret_cast<char*>(&sample), sizeof sample);) played.push_back(sample);
  float peak = 0;
  for (float sample : played) peak = std::max(peak, std::abs(sample));
  EXPECT_NEAR(peak, 0.4f, 1e-4f) << played.size() << " samples played";
}

TEST_F(WindowSoundTest, TheQueueStaysShortWhenFramesOutrunTheDevice) {
  const std::vector<float> frame(2 * 800, 0.1f);                 // one frame's worth at 60 Hz
  for (int block = 0; block < 30; ++block) sound->write(frame);  // half a second at once
  EXPECT_LE(sound->queued_seconds(), WindowSound::kMostQueuedSeconds);
}

}  // namespace
}  // namespace engine
