// video_decoder.h — FFmpeg behind a small interface: open a file, decode frames in order,
// convert one to RGBA, start over.
//
//   VideoDecoder::open   the file's best video stream and its decoder; a clear message
//                        when the file is missing, not a video, or its codec is unknown
//   next_frame           decodes the next frame (its time in seconds), held back until
//   present              makes it the current frame
//   convert              the current frame as RGBA into a pixel image
//   rewind               back to the first frame
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/io/load_result.h"
#include "engine/render/pixel_image.h"

namespace engine {

class VideoDecoder {
 public:
  static LoadResult<std::unique_ptr<VideoDecoder>> open(const std::string& path);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int width() const;
  int height() const;
  double frame_rate() const;
  std::int64_t frame_count() const;

  enum class Next { frame, end, error };
  // On `frame`, seconds is the frame's presentation time from the start of the file.
  Next next_frame(double& seconds);
  // Why the last next_frame said `error`.
  const std::string& error() const { return error_; }
  // The frame next_frame decoded becomes the current one.
  void present();
  // Converts the current frame into `pixels` (resized to the frame's size).
  void convert(PixelImage& pixels);
  bool rewind();

 private:
  struct State;
  explicit VideoDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  std::string error_;
};

}  // namespace engine
