/*
 * Decodes WAV and Ogg Vorbis data into AudioClip and checks format, length and loudness. Intact
 * fixture files establish the expected values; damaged copies of the same bytes must then fail
 * with a message naming the clip. Two further tests cover input that is odd but usable: samples
 * that are not finite, and a WAV whose header does not give its length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/log.h"
#include "engine/media/audio_clip.h"
#include "media_files.h"

using engine::AudioClip;
using engine::LoadErrorCode;
using engine_test::fixture;
using engine_test::read_bytes;

// libsndfile leaves libvorbis's stream information allocated when it gives up on a
// damaged Ogg file; that is the library's leak, not ours, so the leak checker skips it.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

namespace {

// Takes absolute values so that a negative swing counts as well; a clip without samples gives 0.
float peak(const AudioClip& clip) {
  float highest = 0;
  for (float s : clip.samples()) highest = std::max(highest, std::fabs(s));
  return highest;
}

}  // namespace

TEST(AudioClip, DecodesWavAndOggVorbis) {
  auto wav = AudioClip::load_file(fixture("tone.wav"));
  ASSERT_TRUE(wav) << wav.error().message;
  EXPECT_EQ(wav.value()->channels(), 1);
  EXPECT_EQ(wav.value()->sample_rate(), 48000);
  // 24000 frames at 48000 a second make half a second, the length the Ogg file is compared with
  // below.
  EXPECT_EQ(wav.value()->frames(), 24000);
  EXPECT_NEAR(peak(*wav.value()), 0.125f, 0.001f) << "the generator's sine is at an eighth of full scale";

  auto ogg = AudioClip::load_file(fixture("tone.ogg"));
  ASSERT_TRUE(ogg) << ogg.error().message;
  EXPECT_EQ(ogg.value()->channels(), 2);
  EXPECT_EQ(ogg.value()->sample_rate(), 44100);
  EXPECT_NEAR(ogg.value()->length_seconds(), 0.5, 0.01);
  // Spreading one channel over two at equal power divides the amplitude by the square root of two:
  // 0.125 becomes about 0.088. The wider tolerance leaves room for lossy compression.
  EXPECT_NEAR(peak(*ogg.value()), 0.125f / std::sqrt(2.0f), 0.01f) << "made stereo at equal power";
}

TEST(AudioClip, DamagedFilesAreClearErrorsNamingTheClip) {
  const auto wav = read_bytes(fixture("tone.wav"));
  const auto ogg = read_bytes(fixture("tone.ogg"));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // The cuts give the fraction of the file to keep. The smallest removes just two bytes, one
  // 16-bit mono sample, which must fail too because the header still promises the full length.
  const Case cases[] = {
      {"empty", {}},
      {"not a sound", std::vector<std::uint8_t>(4000, 0x41)},
      {"WAV header only", engine_test::cut(wav, 44.0 / double(wav.size()))},
      {"WAV cut in half", engine_test::cut(wav, 0.5)},
      {"WAV cut by one sample", engine_test::cut(wav, double(wav.size() - 2) / double(wav.size()))},
      {"Ogg cut in half", engine_test::cut(ogg, 0.5)},
      {"Ogg header cut", engine_test::cut(ogg, 0.05)},
      {"Ogg scrambled", engine_test::scramble(ogg, 200)},
  };
  for (const Case& c : cases) {
    auto clip = AudioClip::decode(c.bytes, "sounds/click");
    ASSERT_FALSE(clip) << c.what << " decoded to " << clip.value()->frames() << " frames";
    // Not found is kept for a file that does not exist, so damaged data must use another code.
    EXPECT_NE(clip.error().code, LoadErrorCode::kNotFound) << c.what;
    // A match at position 0 means the message begins with this prefix, not merely contains it.
    EXPECT_EQ(clip.error().message.rfind("audio clip \"sounds/click\": ", 0), 0u)
        << c.what << ": " << clip.error().message;
  }
  EXPECT_EQ(AudioClip::load_file("no/such/file.wav").error().code, LoadErrorCode::kNotFound);
}

TEST(AudioClip, SamplesThatAreNotNumbersAreSilencedWithAWarning) {
  // A float WAV of four samples, the second not a number, the third infinite.
  const float values[] = {0.5f, std::nanf(""), INFINITY, -0.25f};
  std::vector<std::uint8_t> wav;
  // WAV numbers are little-endian, lowest byte first: 52 becomes 34 00 00 00 in hexadecimal.
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(std::uint8_t(v >> (8 * i)));
  };
  const auto put16 = [&](std::uint16_t v) { wav.push_back(std::uint8_t(v)), wav.push_back(std::uint8_t(v >> 8)); };
  const auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
  // The size counts what follows it: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
  // chunk's header and 16 for four samples, 52 in all.
  tag("RIFF"), put32(36 + 16), tag("WAVE");
  tag("fmt "), put32(16), put16(3), put16(1), put32(8000), put32(32000), put16(4), put16(32);  // IEEE float, mono
  tag("data"), put32(16);
  for (float v : values) {
    std::uint32_t bits;
    // Copies the bit pattern, since converting the value to an integer would lose the fraction and
    // is undefined for NaN.
    std::memcpy(&bits, &v, 4);
    put32(bits);
  }
  auto errors = std::make_shared<engine::CaptureSink>();
  // Must be in place before decoding, or the warning would go elsewhere.
  engine::ScopedLogSink sink(errors);
  auto clip = AudioClip::decode(wav, "odd");
  ASSERT_TRUE(clip) << clip.error().message;
  // A NaN never equals itself, so this comparison also proves that none is left.
  EXPECT_EQ(std::vector<float>(clip.value()->samples().begin(), clip.value()->samples().end()),
            (std::vector<float>{0.5f, 0, 0, -0.25f}));
  EXPECT_TRUE(errors->contains(engine::LogLevel::warning, "audio clip \"odd\": 2 samples were not numbers; silenced"));
}

TEST(AudioClip, AWavOfUnknownLengthAsAStreamWritesItPlaysWhatItHolds) {
  auto wav = read_bytes(fixture("tone.wav"));
  // The data chunk's size as a writer that cannot seek back leaves it: all ones.
  const std::string data = "data";
  auto at = std::search(wav.begin(), wav.end(), data.begin(), data.end());
  ASSERT_NE(at, wav.end());
  // The four bytes after the chunk's name hold its size.
  std::fill(at + 4, at + 8, 0xFF);
  wav.resize(wav.size() / 2);
  auto clip = AudioClip::decode(wav, "stream");
  ASSERT_TRUE(clip) << clip.error().message;
  // With a 44-byte header and 2-byte samples, half the file leaves about 11989 frames, hence the
  // tolerance of 30. The same cut fails in the damaged-file test, where the header states a real
  // length.
  EXPECT_NEAR(static_cast<double>(clip.value()->frames()), 12000, 30);
}
