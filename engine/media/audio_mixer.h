// audio_mixer.h — the world's sound: voices mixed into one stereo stream.
//
//   AudioOutput   where mixed sound goes: write(interleaved stereo floats) on the main
//                 thread after every frame's mix; a sound device (the window back end)
//                 and the WAV recorder are outputs
//   AudioMixer    one per world (World::extension): mixes the voices of every audio
//                 source at 48 kHz for exactly the unscaled time each frame covers, and
//                 hands the block to each output; record_to writes it to a WAV file
//
// Mixing is linear: clip samples (resampled linearly to the mixer's rate; mono to both
// sides, a third channel on dropped) times the voice volume times the source volume,
// summed, and held to [-1, 1] at the outputs. Voices of a source that is gone end. A
// frame longer than a second (a suspended app) mixes its last second only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/io/load_result.h"

namespace engine {

class AudioClip;
class AudioSource;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // One block of interleaved left/right samples, each in [-1, 1].
  virtual void write(std::span<const float> stereo) = 0;
};

class AudioMixer final : public WorldExtension {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  static constexpr std::int64_t kMaxBlockFrames = kSampleRate;  // one frame mixes at most a second

  explicit AudioMixer(World& world);
  ~AudioMixer() override;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  static AudioMixer& of(World& world) { return world.extension<AudioMixer>(); }

  // ---- Outputs ----
  void add_output(std::shared_ptr<AudioOutput> output);
  void remove_output(const AudioOutput* output);
  // Starts writing the stream to a 16-bit stereo WAV file (replacing an earlier
  // recording); its header stays valid after every block, so a killed process leaves a
  // playable file.
  LoadResult<void> record_to(const std::string& path);
  void stop_recording();

  // ---- Voices (for AudioSource) ----
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    Handle<AudioSource> source;
    float volume = 1;     // the voice's own scale, times the source's volume
    double position = 0;  // in clip frames
    bool loop = false;
    bool one_shot = true;  // false: the source's own clip (stop() ends it)
  };
  void play(Voice voice);
  void stop_source(const AudioSource& source, bool one_shots_too);
  bool is_playing(const AudioSource& source) const;  // its own clip
  std::size_t voice_count() const { return voices_.size(); }

  // Mixes `frames` stereo frames now and hands them to the outputs (the frame service
  // does this with the frames the frame's unscaled time covers).
  void mix(std::size_t frames);

 private:
  void mix_due();

  World& world_;
  std::vector<Voice> voices_;
  std::vector<std::shared_ptr<AudioOutput>> outputs_;
  std::shared_ptr<AudioOutput> recorder_;
  std::vector<float> block_;
  std::int64_t mixed_frames_ = 0;  // stereo frames handed out since the mixer began
  std::int64_t start_ns_ = 0;      // unscaled time when it began
  ServiceId service_ = 0;
};

}  // namespace engine
