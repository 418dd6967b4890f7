/*
 * Decodes WAV or Ogg bytes held in memory into interleaved floats through libsndfile. decode is
 * the single path: load_file and the registered loader both hand their bytes to it. The library
 * pulls those bytes through the memory_ callbacks, which share one MemoryFile and move its cursor.
 * Header limits are checked before the sample buffer is allocated, then short or damaged data is
 * refused, and only then is a clip built.
 */
#include "engine/media/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sndfile.h>

#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace engine {
namespace {

// libsndfile reads from memory through these.
struct MemoryFile {
  // Borrowed, so the bytes must stay alive until the sound is closed.
  std::span<const std::uint8_t> bytes;
  // Stays between 0 and bytes.size(), so the count of bytes left is never negative.
  sf_count_t at = 0;
};

sf_count_t memory_length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// SEEK_SET uses the offset as given. Targets outside the data are clamped, not refused: with 100
// bytes, SEEK_END and -10 gives 90, then SEEK_CUR and 50 gives 100.
sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
  auto& file = *static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(file.bytes.size());
  sf_count_t target = offset;
  if (whence == SEEK_CUR) target = file.at + offset;
  if (whence == SEEK_END) target = size + offset;
  file.at = std::clamp<sf_count_t>(target, 0, size);
  return file.at;
}

// Returns fewer bytes than asked near the end: at 90 of 100, a request for 64 gets 10 and the next
// gets 0.
sf_count_t memory_read(void* out, sf_count_t count, void* user) {
  auto& file = *static_cast<MemoryFile*>(user);
  const sf_count_t left = static_cast<sf_count_t>(file.bytes.size()) - file.at;
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
  if (n > 0) std::memcpy(out, file.bytes.data() + file.at, static_cast<std::size_t>(n));
  file.at += n;
  return n;
}

sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t memory_tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// Each byte is widened to unsigned before its shift, because a high byte of 0x80 or more would
// overflow a promoted int. Bytes 10 27 00 00 (hex) give 10000.
std::uint32_t little_endian_32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A WAV file whose data chunk claims more bytes than follow it was cut short; the
// library plays what is there without saying so. The bytes missing, or 0.
std::uint64_t wav_bytes_missing(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return 0;
  std::size_t at = 12;
  // Each chunk is a 4-byte id, a 4-byte size and then its content. A data chunk that claims 1000
  // bytes with 600 left in the file yields 400 missing.
  while (at + 8 <= bytes.size()) {
    const std::uint64_t size = little_endian_32(bytes.data() + at + 4);
    const std::uint64_t left = bytes.size() - at - 8;
    // A size of 0 or all ones is how a writer that could not seek back says "unknown".
    if (std::memcmp(bytes.data() + at, "data", 4) == 0)
      return size != 0 && size != 0xFFFFFFFFu && size > left ? size - left : 0;
    // RIFF pads odd-sized chunks to an even length, so a size of 5 advances 8 + 6 bytes. Capping
    // at what is left keeps the cursor within the file and ends the loop on an oversized chunk.
    at += 8 + static_cast<std::size_t>(std::min<std::uint64_t>(size + (size & 1), left));
  }
  return 0;
}

LoadError clip_error(LoadErrorCode code, const std::string& name, const std::string& why) {
  return load_error(code, "audio clip \"" + name + "\": " + why);
}

}  // namespace

// Both values are at least 1 because frames() and length_seconds() divide by them.
AudioClip::AudioClip(std::vector<float> samples, int channels, int sample_rate)
    : samples_(std::move(samples)), channels_(std::max(1, channels)), sample_rate_(std::max(1, sample_rate)) {}

LoadResult<std::shared_ptr<AudioClip>> AudioClip::decode(std::span<const std::uint8_t> bytes, std::string name) {
  // Declared before the closer below, so it is destroyed after it: sf_close may still use the
  // callbacks and this cursor.
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
  SF_INFO info{};
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
  // There is no handle to ask after a failed open; sf_strerror(nullptr) gives the reason.
  if (sound == nullptr)
    return clip_error(LoadErrorCode::kBadFormat, name,
                      std::string("not a readable WAV or Ogg file (") + sf_strerror(nullptr) + ")");
  struct Closer {
    SNDFILE* sound;
    ~Closer() { sf_close(sound); }
  } closer{sound};
  if (info.channels < 1 || info.channels > kMaxChannels)
    return clip_error(
        LoadErrorCode::kBadFormat, name,
        std::to_string(info.channels) + " channels, 1 to " + std::to_string(kMaxChannels) + " are played");
  if (info.samplerate < 1 || info.samplerate > 384000)
    return clip_error(LoadErrorCode::kBadFormat, name, "sample rate " + std::to_string(info.samplerate));
  // Dividing the limit avoids overflow in frames times channels. Stereo may hold 67108864 / 2 =
  // 33554432 frames. The channel check above has already ruled out a zero divisor.
  if (info.frames < 0 || info.frames > kMaxSamples / info.channels)
    return clip_error(LoadErrorCode::kTooLarge, name,
                      std::to_string(info.frames) + " frames is beyond what a clip may hold");
  // Integer files read as floats in [-1, 1].
  sf_command(sound, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  std::vector<float> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  // Counts frames, not floats: 1000 stereo frames fill 2000 samples.
  const sf_count_t read = sf_readf_float(sound, samples.data(), info.frames);
  // A short read with a library error is reported as damage; one without an error falls through to
  // the truncation case.
  if (sf_error(sound) != SF_ERR_NO_ERROR && read < info.frames)
    return clip_error(LoadErrorCode::kBadFormat, name,
                      std::string("damaged after frame ") + std::to_string(read) + " (" + sf_strerror(sound) + ")");
  if (read < info.frames)
    return clip_error(LoadErrorCode::kTruncated, name,
                      "ends after " + std::to_string(read) + " of " + std::to_string(info.frames) + " frames");
  // Reading every frame the library counted does not prove the WAV whole, so its chunk sizes are
  // compared with the bytes present.
  if (const std::uint64_t missing = wav_bytes_missing(bytes); missing > 0)
    return clip_error(LoadErrorCode::kTruncated, name,
                      "cut short: its sound data lacks " + std::to_string(missing) + " bytes");
  // Float files may hold values that are not numbers; the mixer's sums must stay numbers.
  std::size_t silenced = 0;
  for (float& sample : samples)
    if (!std::isfinite(sample)) sample = 0, ++silenced;
  if (silenced > 0)
    log_warning("audio clip \"" + name + "\": " + std::to_string(silenced) + " samples were not numbers; silenced");
  auto clip = std::make_shared<AudioClip>(std::move(samples), info.channels, info.samplerate);
  clip->set_name(std::move(name));
  return clip;
}

LoadResult<std::shared_ptr<AudioClip>> AudioClip::load_file(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return bytes.error();
  return decode(bytes.value(), path);
}

void register_audio_asset_kind(AssetLoaders& loaders) {
  loaders.register_kind(
      std::string(AudioClip::kKind),
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext& context) -> LoadResult<std::shared_ptr<Asset>> {
        auto clip = AudioClip::decode(bytes, std::string(context.name));
        // The loader returns a result of another type, so the error and the clip are each wrapped
        // again.
        if (!clip) return clip.error();
        return std::shared_ptr<Asset>(clip.value());
      },
      {".wav", ".ogg"});
}

}  // namespace engine
