// audio_source.h — the component that plays sounds into the world's mixer.
//
//   AudioSource   a clip of its own (play, stop, loop, is_playing) and one-shots that
//                 overlap anything already playing, all scaled by its volume
//
// Volumes are held to [0, 1]; a one-shot volume that is not a number is refused with an
// error line, a source volume that is not one plays silently with an error line.
// Destroying the source ends its sounds.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace engine {

class AudioClip;

class AudioSource final : public Component {
 public:
  std::shared_ptr<AudioClip> clip_;  // what play() plays
  float volume_ = 1;
  bool loop_ = false;
  bool play_on_awake_ = false;  // play() when enabled

  void play();
  void stop();  // its own clip and its one-shots
  bool is_playing() const;
  void play_one_shot(std::shared_ptr<AudioClip> clip, float volume_scale = 1);

  // The volume the mixer applies now (0 while the source is disabled).
  float effective_volume() const;

 protected:
  void on_enable() override;
  void on_destroy() override;

 private:
  void warn_if_volume_is_nan() const;
};

}  // namespace engine
