/*
 * Mixes the playing voices into blocks of interleaved stereo, paced by the world's unscaled clock.
 * A frame service runs mix_due, which works out how many frames are owed and calls mix; mix
 * advances each voice, drops those that ended and passes the block to the outputs. The recorder is
 * an ordinary output that is also held in recorder_, so that stop_recording can find it.
 */
#include "engine/media/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/media/audio_clip.h"
#include "engine/media/audio_source.h"
#include "engine/media/wav_recorder.h"

namespace engine {

AudioMixer::AudioMixer(World& world) : world_(world), start_ns_(world.time().unscaled_time_ns()) {
  service_ = world_.add_frame_service(FramePhase::gui_end, [this] { mix_due(); });
}

// The service's callback captures this, so it must not outlive the mixer.
AudioMixer::~AudioMixer() { world_.remove_frame_service(service_); }

void AudioMixer::add_output(std::shared_ptr<AudioOutput> output) {
  if (output) outputs_.push_back(std::move(output));
}

void AudioMixer::remove_output(const AudioOutput* output) {
  std::erase_if(outputs_, [&](const auto& o) { return o.get() == output; });
}

LoadResult<void> AudioMixer::record_to(const std::string& path) {
  // The earlier recording ends first, even if opening the new file then fails.
  stop_recording();
  auto recorder = WavRecorder::open(path, kSampleRate, kChannels);
  if (!recorder) return recorder.error();
  recorder_ = recorder.value();
  add_output(recorder_);
  return {};
}

void AudioMixer::stop_recording() {
  if (!recorder_) return;
  remove_output(recorder_.get());
  recorder_.reset();  // closes the file
}

// mix dereferences the clip without a check, so a null one must not become a voice; an empty one
// has nothing to play.
void AudioMixer::play(Voice voice) {
  if (!voice.clip || voice.clip->frames() == 0) return;
  voices_.push_back(std::move(voice));
}

void AudioMixer::stop_source(const AudioSource& source, bool one_shots_too) {
  std::erase_if(voices_, [&](const Voice& v) { return v.source.get() == &source && (one_shots_too || !v.one_shot); });
}

bool AudioMixer::is_playing(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return !v.one_shot && v.source.get() == &source; });
}

void AudioMixer::mix_due() {
  // Whole seconds and the remainder are converted apart: 1.5 s gives 48000 + 24000 = 72000 frames.
  // Multiplying the full nanosecond count by 48000 would overflow 64 bits after a little over two
  // days.
  const std::int64_t elapsed_ns = world_.time().unscaled_time_ns() - start_ns_;
  // Exact frame counts from integer time: 48,000 per second, never drifting.
  const std::int64_t due =
      elapsed_ns / 1'000'000'000 * kSampleRate + elapsed_ns % 1'000'000'000 * kSampleRate / 1'000'000'000;
  // After a long stall (a suspended app) the stream skips ahead instead of mixing hours.
  if (due - mixed_frames_ > kMaxBlockFrames) mixed_frames_ = due - kMaxBlockFrames;
  // Subtracting the running total carries rounding over to later frames, and also accounts for
  // frames mixed by direct calls to mix.
  if (due > mixed_frames_) mix(static_cast<std::size_t>(due - mixed_frames_));
}

void AudioMixer::mix(std::size_t frames) {
  block_.assign(frames * kChannels, 0.0f);
  for (Voice& voice : voices_) {
    const AudioSource* source = voice.source.get();
    const float gain = source != nullptr ? voice.volume * source->effective_volume() : 0;
    const AudioClip& clip = *voice.clip;
    // Clip frames per output frame: a 24000 Hz clip advances by 0.5.
    const double step = static_cast<double>(clip.sample_rate()) / kSampleRate;
    const std::int64_t length = clip.frames();
    const int right_channel = clip.channels() > 1 ? 1 : 0;
    for (std::size_t f = 0; f < frames && source != nullptr; ++f) {
      // Subtracting the length, not resetting to 0, keeps the fraction: in a 100-frame loop, 100.4
      // becomes 0.4.
      if (voice.position >= static_cast<double>(length)) {
        if (!voice.loop) break;
        voice.position -= static_cast<double>(length);
      }
      const auto at = static_cast<std::int64_t>(voice.position);
      const float t = static_cast<float>(voice.position - static_cast<double>(at));
      // A loop blends its last frame into its first; otherwise the index is past the end, where
      // sample() returns 0, and the sound fades to silence.
      const std::int64_t next = at + 1 < length ? at + 1 : (voice.loop ? 0 : at + 1);
      // At position 10.25, frames of 0.2 and 0.6 blend to 0.2 + 0.4 * 0.25 = 0.3.
      const float left = clip.sample(at, 0) + (clip.sample(next, 0) - clip.sample(at, 0)) * t;
      const float right =
          clip.sample(at, right_channel) + (clip.sample(next, right_channel) - clip.sample(at, right_channel)) * t;
      block_[f * 2] += left * gain;
      block_[f * 2 + 1] += right * gain;
      voice.position += step;
    }
  }
  std::erase_if(voices_, [](const Voice& v) {
    return !v.source || (!v.loop && v.position >= static_cast<double>(v.clip->frames()));
  });
  // Clamps the finished sum, not each voice: 0.8 + 0.7 is held to 1, but with a third voice at
  // -0.6 the 0.9 passes unchanged.
  for (float& s : block_) s = std::clamp(s, -1.0f, 1.0f);
  mixed_frames_ += static_cast<std::int64_t>(frames);
  // An output may remove itself (or another) while written to: walk a copy.
  for (const auto& output : std::vector<std::shared_ptr<AudioOutput>>(outputs_)) output->write(block_);
}

}  // namespace engine
