// video_player.h — a component that plays .mp4 and .webm files into a texture.
//
//   VideoTexture  the texture a player draws its frames into (the same one while it plays)
//   VideoPlayer   source address (a path, or "file://" and a path), prepare, the prepared
//                 notification, play / pause / stop, play on creation, looping,
//                 playback speed, frame count and rate, the current frame and texture,
//                 frame-ready notifications (frame index and texture) when asked for
//
// Decoding is FFmpeg's (libavformat, libavcodec, libswscale) on the calling thread; the
// codec and the scaler spread their work over worker threads of their own. prepare()
// opens the file at once and the prepared notification follows in the player's next
// frame. While playing, every frame advances the video by the frame's scaled time times
// the playback speed and shows each video frame now due; with frame-ready notifications
// on, each of those frames is converted and announced, none skipped. Frame indices count from 0 at the
// start of the file (again after a loop). A file that cannot be opened or decoded is
// an error line and, at once, an error notification; the player then stays stopped.
// Only local files are opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/texture.h"

namespace engine {

class VideoDecoder;

class VideoTexture final : public Texture {
 public:
  static constexpr std::string_view kKind = "video texture";
  std::string_view kind() const override { return kKind; }
  const PixelImage& pixels() const override { return pixels_; }
  // For the player: where the decoder writes the frame on show.
  PixelImage& frame_pixels() { return pixels_; }

 private:
  PixelImage pixels_;
};

class VideoPlayer final : public Component {
 public:
  using PlayerEvent = std::function<void(VideoPlayer&)>;
  using FrameReadyEvent = std::function<void(VideoPlayer&, std::int64_t frame)>;
  using ErrorEvent = std::function<void(VideoPlayer&, const std::string& message)>;

  VideoPlayer();
  ~VideoPlayer() override;

  // ---- Editor values ----
  std::string url_;            // the source address
  bool play_on_awake_ = true;  // prepare and play when created (or before the
                               // first frame, when the address came later)
  bool is_looping_ = false;    // back to the first frame after the last
  float playback_speed_ = 1;   // 1 is the file's own pace; 0 holds the frame; at most 100
  bool send_frame_ready_events_ = false;

  // ---- Notifications (several listeners each) ----
  std::vector<PlayerEvent> prepare_completed;
  std::vector<FrameReadyEvent> frame_ready;
  std::vector<ErrorEvent> error_received;

  // ---- Control ----
  void prepare();
  bool is_prepared() const { return prepared_; }
  void play();  // prepares first when needed
  void pause();
  void stop();  // back to the start; the texture is released
  bool is_playing() const { return playing_; }

  // ---- What is known once prepared ----
  std::int64_t frame_count() const;
  double frame_rate() const;
  int width() const;
  int height() const;
  std::int64_t frame() const { return frame_; }  // the frame on show, -1 before the first
  double time() const { return clock_; }         // seconds into the video
  const std::shared_ptr<VideoTexture>& texture() const { return texture_; }

 protected:
  void on_create() override;
  void on_first_frame() override;
  void on_frame() override;

 private:
  void fail(const std::string& message);
  void advance(double seconds);
  void show_current();  // the decoder's current frame into the texture

  std::unique_ptr<VideoDecoder> decoder_;
  std::shared_ptr<VideoTexture> texture_;
  std::string opened_url_;
  double clock_ = 0;         // seconds of video played
  double pending_time_ = 0;  // time of the decoded frame not yet shown
  double last_time_ = 0;     // time of the frame on show
  bool has_pending_ = false;
  std::int64_t frame_ = -1;
  bool prepared_ = false;
  bool announce_prepared_ = false;  // the prepared notification is due
  bool playing_ = false;
  bool warned_speed_ = false;
};

}  // namespace engine
