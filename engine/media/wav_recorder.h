// wav_recorder.h — an audio output that writes the mixed stream to a WAV file.
//
//   WavRecorder::open   creates or truncates the file: 16-bit PCM, the mixer's rate and
//                       channels; the header is brought up to date after every block
#pragma once

#include <memory>
#include <string>

#include "engine/io/load_result.h"
#include "engine/media/audio_mixer.h"

struct sf_private_tag;

namespace engine {

class WavRecorder final : public AudioOutput {
 public:
  static LoadResult<std::shared_ptr<WavRecorder>> open(const std::string& path, int sample_rate, int channels);
  ~WavRecorder() override;
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  void write(std::span<const float> samples) override;
  std::int64_t frames_written() const { return frames_written_; }

 private:
  WavRecorder(sf_private_tag* file, int channels) : file_(file), channels_(channels) {}

  sf_private_tag* file_;
  int channels_;
  std::int64_t frames_written_ = 0;
  bool failed_ = false;  // a write failed; said once
};

}  // namespace engine
