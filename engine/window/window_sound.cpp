#include "engine/window/window_sound.h"

#include <SDL.h>

namespace engine {
namespace {

constexpr Uint32 kBytesPerFrame = AudioMixer::kChannels * sizeof(float);

}  // namespace

LoadResult<std::shared_ptr<WindowSound>> WindowSound::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return load_error(LoadErrorCode::kIoError, std::string("sound: no sound system: ") + SDL_GetError());
  SDL_AudioSpec wanted{};
  wanted.freq = AudioMixer::kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = AudioMixer::kChannels;
  wanted.samples = 1024;
  // No callback: blocks are queued from the frame loop; the device converts if it must.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return load_error(LoadErrorCode::kIoError, "sound: no sound device: " + why);
  }
  SDL_PauseAudioDevice(device, 0);
  return std::shared_ptr<WindowSound>(new WindowSound(device));
}

WindowSound::~WindowSound() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowSound::write(std::span<const float> stereo) {
  constexpr auto kMostQueuedBytes = static_cast<Uint32>(kMostQueuedSeconds * AudioMixer::kSampleRate) * kBytesPerFrame;
  const auto bytes = static_cast<Uint32>(stereo.size_bytes());
  if (SDL_GetQueuedAudioSize(device_) + bytes > kMostQueuedBytes) SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, stereo.data(), bytes);
}

double WindowSound::queued_seconds() const {
  return static_cast<double>(SDL_GetQueuedAudioSize(device_) / kBytesPerFrame) / AudioMixer::kSampleRate;
}

}  // namespace engine
