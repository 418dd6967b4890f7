// audio_clip.h — decoded sounds.
//
//   AudioClip   samples as 32-bit floats, interleaved, with channel count and sample
//               rate; decoded from WAV or Ogg Vorbis bytes or files (libsndfile); an
//               asset of kind "audio" (.wav, .ogg)
//   register_audio_asset_kind   adds that kind to an asset-loader table
//
// Bytes that are not a readable sound, or that end before the frames their header
// promises, are a LoadError naming the clip; nothing half-decoded is returned.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/asset.h"
#include "engine/io/asset_loaders.h"
#include "engine/io/load_result.h"

namespace engine {

class AudioClip final : public Asset {
 public:
  static constexpr std::string_view kKind = "audio";
  static constexpr int kMaxChannels = 8;
  static constexpr std::int64_t kMaxSamples = 64 * 1024 * 1024;  // 256 MB of floats

  AudioClip(std::vector<float> samples, int channels, int sample_rate);

  static LoadResult<std::shared_ptr<AudioClip>> decode(std::span<const std::uint8_t> bytes, std::string name);
  static LoadResult<std::shared_ptr<AudioClip>> load_file(const std::string& path);

  std::string_view kind() const override { return kKind; }
  int channels() const { return channels_; }
  int sample_rate() const { return sample_rate_; }
  std::int64_t frames() const { return static_cast<std::int64_t>(samples_.size()) / channels_; }
  double length_seconds() const { return static_cast<double>(frames()) / sample_rate_; }
  std::span<const float> samples() const { return samples_; }
  // Sample of one channel at a frame; 0 outside the clip.
  float sample(std::int64_t frame, int channel) const {
    if (frame < 0 || frame >= frames()) return 0;
    return samples_[static_cast<std::size_t>(frame * channels_ + channel)];
  }

 private:
  std::vector<float> samples_;
  int channels_;
  int sample_rate_;
};

void register_audio_asset_kind(AssetLoaders& loaders = shared_asset_loaders());

}  // namespace engine
