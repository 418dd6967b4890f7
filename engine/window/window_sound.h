// window_sound.h — the mixer's stream on the desktop's sound device.
//
//   WindowSound::open   the default output device at the mixer's rate and layout, or an
//                       error where there is none (the app then stays silent)
//   write               queues one mixed block; called on the frame loop's thread
//   queued_seconds      how much sound waits for the device
//
// The device is fed by queueing from the frame loop, so no engine code runs on the sound
// system's own thread. The queue is held to a short lead over what the device has played:
// a frame that stalls drops what would only arrive late, instead of letting the sound lag
// further behind the picture with every stall.
#pragma once

#include <memory>

#include "engine/io/load_result.h"
#include "engine/media/audio_mixer.h"

namespace engine {

struct SdlLibrary;

class WindowSound final : public AudioOutput {
 public:
  static constexpr double kMostQueuedSeconds = 0.25;

  static LoadResult<std::shared_ptr<WindowSound>> open();
  ~WindowSound() override;
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;

  void write(std::span<const float> stereo) override;
  double queued_seconds() const;  // what waits for the device to play it

 private:
  WindowSound(const SdlLibrary& sdl, unsigned device) : sdl_(sdl), device_(device) {}

  const SdlLibrary& sdl_;
  unsigned device_;
};

}  // namespace engine
