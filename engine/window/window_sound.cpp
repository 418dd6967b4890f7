/*
 * Plays mixed blocks by queueing them on an SDL audio device. Opening starts the audio subsystem,
 * then the device, and the destructor undoes both in reverse order. Both the backlog limit and the
 * reported lead come from SDL's count of queued bytes.
 */
#include "engine/window/window_sound.h"

#include <string>

#include "engine/window/sdl_library.h"

namespace engine {
namespace {

constexpr Uint32 kBytesPerFrame = AudioMixer::kChannels * sizeof(float);

}  // namespace

LoadResult<std::shared_ptr<WindowSound>> WindowSound::open() {
  const auto library = sdl_library();
  if (!library) return load_error(LoadErrorCode::kIoError, "sound: " + library.error());
  const SdlLibrary& sdl = **library;
  if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return load_error(LoadErrorCode::kIoError, std::string("sound: no sound system: ") + sdl.SDL_GetError());
  SDL_AudioSpec wanted{};
  wanted.freq = AudioMixer::kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = AudioMixer::kChannels;
  wanted.samples = 1024;
  // No callback: blocks are queued from the frame loop; the device converts if it must.
  const SDL_AudioDeviceID device = sdl.SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    // The text is copied before the subsystem is shut down, as later SDL calls may replace it.
    const std::string why = sdl.SDL_GetError();
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return load_error(LoadErrorCode::kIoError, "sound: no sound device: " + why);
  }
  // SDL opens devices paused; without this the queue would fill and never play.
  sdl.SDL_PauseAudioDevice(device, 0);
  return std::shared_ptr<WindowSound>(new WindowSound(sdl, device));
}

WindowSound::~WindowSound() {
  sdl_.SDL_CloseAudioDevice(device_);
  sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowSound::write(std::span<const float> stereo) {
  constexpr auto kMostQueuedBytes = static_cast<Uint32>(kMostQueuedSeconds * AudioMixer::kSampleRate) * kBytesPerFrame;
  const auto bytes = static_cast<Uint32>(stereo.size_bytes());
  // The whole backlog goes, not just the excess: with 0.24 s waiting, a 0.02 s block passes the
  // 0.25 s limit and is then queued alone.
  if (sdl_.SDL_GetQueuedAudioSize(device_) + bytes > kMostQueuedBytes) sdl_.SDL_ClearQueuedAudio(device_);
  sdl_.SDL_QueueAudio(device_, stereo.data(), bytes);
}

double WindowSound::queued_seconds() const {
  return static_cast<double>(sdl_.SDL_GetQueuedAudioSize(device_) / kBytesPerFrame) / AudioMixer::kSampleRate;
}

}  // namespace engine
