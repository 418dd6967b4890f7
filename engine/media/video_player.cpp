#include "engine/media/video_player.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/video_decoder.h"

namespace engine {
namespace {

// Frames shown in one engine frame at most; beyond it the video falls behind instead of
// holding the frame up. Speeds above the fastest are held there.
constexpr int kMaxFramesPerStep = 600;
constexpr float kMaxPlaybackSpeed = 100;

std::string path_of(const std::string& url) {
  constexpr std::string_view kFileScheme = "file://";
  return url.rfind(kFileScheme, 0) == 0 ? url.substr(kFileScheme.size()) : url;
}

}  // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

std::int64_t VideoPlayer::frame_count() const { return decoder_ ? decoder_->frame_count() : 0; }
double VideoPlayer::frame_rate() const { return decoder_ ? decoder_->frame_rate() : 0; }
int VideoPlayer::width() const { return decoder_ ? decoder_->width() : 0; }
int VideoPlayer::height() const { return decoder_ ? decoder_->height() : 0; }

void VideoPlayer::on_create() {
  if (play_on_awake_ && !url_.empty()) play();
}

void VideoPlayer::on_first_frame() {
  // A source address set by another component's creation hook starts playing here.
  if (play_on_awake_ && !url_.empty() && !decoder_) play();
}

void VideoPlayer::fail(const std::string& message) {
  log_error("VideoPlayer on \"" + name() + "\": " + message);
  playing_ = false;
  for (const ErrorEvent& listener : std::vector<ErrorEvent>(error_received))
    if (listener) listener(*this, message);
}

void VideoPlayer::prepare() {
  if (decoder_ && opened_url_ == url_) return;
  decoder_.reset();
  prepared_ = false;
  has_pending_ = false;
  clock_ = 0;
  frame_ = -1;
  if (url_.empty()) {
    fail("no source address");
    return;
  }
  auto opened = VideoDecoder::open(path_of(url_));
  if (!opened) {
    fail(opened.error().message);
    return;
  }
  decoder_ = std::move(opened.value());
  opened_url_ = url_;
  texture_ = std::make_shared<VideoTexture>();
  texture_->frame_pixels() = PixelImage(decoder_->width(), decoder_->height());
  prepared_ = true;
  announce_prepared_ = true;
}

void VideoPlayer::play() {
  prepare();
  playing_ = prepared_;
}

void VideoPlayer::pause() { playing_ = false; }

void VideoPlayer::stop() {
  playing_ = false;
  clock_ = 0;
  frame_ = -1;
  has_pending_ = false;
  if (decoder_ && !decoder_->rewind()) decoder_.reset();  // opened again by the next prepare
  if (!decoder_) prepared_ = false;
  texture_.reset();
}

void VideoPlayer::on_frame() {
  if (announce_prepared_) {
    announce_prepared_ = false;
    for (const PlayerEvent& listener : std::vector<PlayerEvent>(prepare_completed))
      if (listener) listener(*this);
  }
  if (!playing_ || !decoder_) return;
  float speed = playback_speed_;
  if (!(speed >= 0 && speed <= kMaxPlaybackSpeed)) {
    if (!warned_speed_)
      log_error("VideoPlayer on \"" + name() + "\": playback speed must be a number from 0 to 100; " +
                (speed > kMaxPlaybackSpeed ? "held at 100" : "held at 0"));
    warned_speed_ = true;
    speed = speed > kMaxPlaybackSpeed ? kMaxPlaybackSpeed : 0;
  }
  advance(static_cast<double>(world().time().delta_time()) * speed);
}

void VideoPlayer::advance(double seconds) {
  clock_ += seconds;
  bool shown = false;
  bool restarted = false;  // looped once in this step without a frame in between
  int count = 0;
  for (; count < kMaxFramesPerStep; ++count) {
    if (!has_pending_) {
      const VideoDecoder::Next next = decoder_->next_frame(pending_time_);
      if (next == VideoDecoder::Next::error) {
        fail(decoder_->error());
        break;
      }
      if (next == VideoDecoder::Next::end) {
        if (!is_looping_ || restarted || frame_ < 0) {
          playing_ = false;
          break;
        }
        if (!decoder_->rewind()) {
          fail("cannot go back to the start of \"" + opened_url_ + "\"");
          break;
        }
        // The clock goes back by the video's length: the time of the frame after the last.
        clock_ -= last_time_ + (frame_rate() > 0 ? 1 / frame_rate() : 0);
        if (clock_ < 0) clock_ = 0;
        frame_ = -1;
        restarted = true;
        continue;
      }
      has_pending_ = true;
    }
    if (pending_time_ > clock_ + 1e-9) break;
    decoder_->present();
    has_pending_ = false;
    restarted = false;
    last_time_ = pending_time_;
    ++frame_;
    shown = true;
    if (send_frame_ready_events_) {
      show_current();
      for (const FrameReadyEvent& listener : std::vector<FrameReadyEvent>(frame_ready))
        if (listener) listener(*this, frame_);
      shown = false;
    }
  }
  if (count == kMaxFramesPerStep) clock_ = last_time_;  // behind: go on from the frame on show
  if (shown) show_current();
}

void VideoPlayer::show_current() {
  // Straight into the texture: no copy of a frame between decoder and drawing.
  if (!texture_) texture_ = std::make_shared<VideoTexture>();
  decoder_->convert(texture_->frame_pixels());
}

}  // namespace engine
