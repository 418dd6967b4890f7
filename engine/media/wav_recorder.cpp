/*
 * Streams interleaved float samples into a 16-bit WAV file through libsndfile. The recorder owns
 * the file handle from open() until its destructor closes it, and the first short write ends the
 * recording for good: later blocks are ignored.
 */
#include "engine/media/wav_recorder.h"

#include <sndfile.h>

#include "engine/core/log.h"

namespace engine {

LoadResult<std::shared_ptr<WavRecorder>> WavRecorder::open(const std::string& path, int sample_rate, int channels) {
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return load_error(LoadErrorCode::kIoError, "WAV recording \"" + path + "\": " + sf_strerror(nullptr));
  // A process killed mid-recording still leaves a header that matches the data.
  sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  return std::shared_ptr<WavRecorder>(new WavRecorder(file, channels));
}

WavRecorder::~WavRecorder() { sf_close(file_); }

void WavRecorder::write(std::span<const float> samples) {
  // Counts whole frames: 1025 floats in stereo make 512 frames, and the odd float is left out.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels_;
  if (frames == 0 || failed_) return;
  const sf_count_t written = sf_writef_float(file_, samples.data(), frames);
  // A partial write still counts the frames that were accepted.
  frames_written_ += written;
  if (written < frames) {
    failed_ = true;
    log_error(std::string("WAV recording: a write failed, the recording stops here (") + sf_strerror(file_) + ")");
  }
}

}  // namespace engine
