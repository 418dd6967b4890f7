/*
 * Hands a component's sounds to the world's mixer and keeps no playback state here: whether
 * something plays is asked of the mixer each time. Stopping does nothing, and asking answers
 * false, when the world has no mixer.
 */
#include "engine/media/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/audio_clip.h"
#include "engine/media/audio_mixer.h"

namespace engine {

void AudioSource::warn_if_volume_is_nan() const {
  if (std::isnan(volume_)) log_error("AudioSource on \"" + name() + "\": volume is not a number; playing silently");
}

void AudioSource::play() {
  warn_if_volume_is_nan();
  AudioMixer& mixer = AudioMixer::of(world());
  // The earlier sound is stopped before the clip is checked, so play() with no clip still silences
  // it.
  mixer.stop_source(*this, false);
  if (!clip_) return;
  mixer.play({clip_, this, 1, 0, loop_, false});
}

void AudioSource::stop() {
  if (auto* mixer = world().find_extension<AudioMixer>()) mixer->stop_source(*this, true);
}

bool AudioSource::is_playing() const {
  auto* mixer = world().find_extension<AudioMixer>();
  return mixer != nullptr && mixer->is_playing(*this);
}

void AudioSource::play_one_shot(std::shared_ptr<AudioClip> clip, float volume_scale) {
  if (std::isnan(volume_scale)) {
    log_error("AudioSource on \"" + name() + "\": one-shot volume is not a number; not played");
    return;
  }
  if (!clip) return;
  warn_if_volume_is_nan();
  AudioMixer::of(world()).play({std::move(clip), this, std::clamp(volume_scale, 0.0f, 1.0f), 0, false, true});
}

float AudioSource::effective_volume() const {
  // NaN is tested before the clamp because std::clamp hands NaN back unchanged; 1.5 becomes 1 and
  // -0.2 becomes 0.
  if (!is_active_and_enabled() || std::isnan(volume_)) return 0;
  return std::clamp(volume_, 0.0f, 1.0f);
}

void AudioSource::on_enable() {
  if (play_on_awake_) play();
}

void AudioSource::on_destroy() { stop(); }

}  // namespace engine
