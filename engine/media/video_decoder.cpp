/*
 * Decodes one video stream through FFmpeg's function table, a frame at a time. open() builds a
 * State step by step; from then on next_frame() fills its `next` frame, present() moves that into
 * `current`, and convert() turns `current` into RGBA, so a decoded frame can wait until it is due
 * while the frame on show stays convertible. A frame must be presented before the next one is
 * asked for, since decoding again overwrites the waiting one. rewind() takes the file position and
 * the decoder back to the start together.
 */
#include "engine/media/video_decoder.h"

#include <cmath>

#include "engine/media/ffmpeg_library.h"

namespace engine {
namespace {

constexpr int kMaxSide = 8192;

std::string describe(const FfmpegLibrary& av, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av.av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct VideoDecoder::State {
  explicit State(const FfmpegLibrary& library) : av(library) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  const FfmpegLibrary& av;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* next = nullptr;       // decoded, not yet presented
  AVFrame* current = nullptr;    // the frame convert() uses
  AVFrame* converted = nullptr;  // lends convert()'s pixel image to the scaler
  SwsContext* scaler = nullptr;
  int scaler_width = 0, scaler_height = 0;  // what the scaler was made for
  AVPixelFormat scaler_format = AV_PIX_FMT_NONE;
  int stream = -1;
  double time_base = 0;    // seconds per timestamp unit
  std::int64_t start = 0;  // the stream's first timestamp
  bool flushed = false;    // the end of the file was sent to the decoder

  // The free calls here accept null pointers, so a State that open() abandons halfway is released
  // by the same code as a complete one.
  ~State() {
    av.sws_freeContext(scaler);
    av.av_frame_free(&converted);
    av.av_frame_free(&current);
    av.av_frame_free(&next);
    av.av_packet_free(&packet);
    av.avcodec_free_context(&codec);
    av.avformat_close_input(&format);
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;

LoadResult<std::unique_ptr<VideoDecoder>> VideoDecoder::open(const std::string& path) {
  const auto fail = [&](LoadErrorCode code, const std::string& why) {
    return load_error(code, "video \"" + path + "\": " + why);
  };
  const auto library = ffmpeg_library();
  if (!library) return fail(LoadErrorCode::kIoError, library.error());
  const FfmpegLibrary& av = **library;
  auto state = std::make_unique<State>(av);
  // Local files only: a source address must not make the player reach the network.
  AVDictionary* options = nullptr;
  av.av_dict_set(&options, "protocol_whitelist", "file", 0);
  int status = av.avformat_open_input(&state->format, path.c_str(), nullptr, &options);
  // Opening takes out the options it used and leaves the rest, so the dictionary is freed on
  // success and failure alike.
  av.av_dict_free(&options);
  if (status < 0)
    return fail(status == AVERROR(ENOENT) ? LoadErrorCode::kNotFound : LoadErrorCode::kBadFormat,
                "cannot be opened (" + describe(av, status) + ")");
  status = av.avformat_find_stream_info(state->format, nullptr);
  if (status < 0) return fail(LoadErrorCode::kBadFormat, "no stream information (" + describe(av, status) + ")");
  const AVCodec* codec = nullptr;
  // Also yields the matching decoder, so a stream whose codec the loaded FFmpeg lacks is turned
  // down here, before any decoder is set up.
  state->stream = av.av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (state->stream < 0 || codec == nullptr)
    return fail(LoadErrorCode::kBadFormat, "holds no video stream that can be decoded");
  AVStream* stream = state->format->streams[state->stream];
  if (stream->codecpar->width <= 0 || stream->codecpar->height <= 0 || stream->codecpar->width > kMaxSide ||
      stream->codecpar->height > kMaxSide)
    return fail(LoadErrorCode::kBadFormat, "frame size " + std::to_string(stream->codecpar->width) + "x" +
                                               std::to_string(stream->codecpar->height) + " is not played");
  state->codec = av.avcodec_alloc_context3(codec);
  if (state->codec == nullptr || av.avcodec_parameters_to_context(state->codec, stream->codecpar) < 0)
    return fail(LoadErrorCode::kBadFormat, "decoder set-up failed");
  // Has to be set before avcodec_open2, which starts the threads.
  state->codec->thread_count = 0;  // as many as the codec finds useful
  status = av.avcodec_open2(state->codec, codec, nullptr);
  if (status < 0) return fail(LoadErrorCode::kBadFormat, "decoder refused the stream (" + describe(av, status) + ")");
  state->packet = av.av_packet_alloc();
  state->next = av.av_frame_alloc();
  state->current = av.av_frame_alloc();
  state->converted = av.av_frame_alloc();
  state->time_base = av_q2d(stream->time_base);
  // Streams may begin at a nonzero timestamp; this offset is subtracted from each frame's stamp
  // and is also where rewind() seeks.
  state->start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

int VideoDecoder::width() const { return state_->codec->width; }
int VideoDecoder::height() const { return state_->codec->height; }

double VideoDecoder::frame_rate() const {
  const AVRational rate =
      state_->av.av_guess_frame_rate(state_->format, state_->format->streams[state_->stream], nullptr);
  // 0 means the rate is unknown, so test it before dividing.
  return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

std::int64_t VideoDecoder::frame_count() const {
  const AVStream* stream = state_->format->streams[state_->stream];
  if (stream->nb_frames > 0) return stream->nb_frames;
  // Containers that keep no count (WebM): from the duration.
  double seconds = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    seconds = static_cast<double>(stream->duration) * state_->time_base;
  else if (state_->format->duration > 0)
    seconds = static_cast<double>(state_->format->duration) / AV_TIME_BASE;
  // A 10-second stream at 30000/1001 frames per second gives 299.7, rounded to 300. This is an
  // estimate, and 0 when the length or the rate is unknown.
  return static_cast<std::int64_t>(std::llround(seconds * frame_rate()));
}

// Asks the decoder for a frame first and feeds it a packet when it has none ready, because one
// packet may yield no frame yet, or several. `seconds` is written when a frame is returned and
// left alone on end or error.
VideoDecoder::Next VideoDecoder::next_frame(double& seconds) {
  State& s = *state_;
  const FfmpegLibrary& av = s.av;
  for (;;) {
    int status = av.avcodec_receive_frame(s.codec, s.next);
    if (status == 0) {
      const std::int64_t stamp =
          s.next->best_effort_timestamp != AV_NOPTS_VALUE ? s.next->best_effort_timestamp : s.next->pts;
      // With a time base of 1/90000 and a start of 9000, stamp 12000 gives 3000 / 90000 = 0.033 s.
      // A frame without a timestamp counts as time 0.
      seconds = stamp != AV_NOPTS_VALUE ? static_cast<double>(stamp - s.start) * s.time_base : 0;
      return Next::frame;
    }
    if (status == AVERROR_EOF) return Next::end;
    if (status != AVERROR(EAGAIN)) {
      error_ = "decoding failed (" + describe(av, status) + ")";
      return Next::error;
    }
    // A drained decoder normally answers AVERROR_EOF above; this ends the loop if it still asks
    // for input after the null packet.
    if (s.flushed) return Next::end;
    status = av.av_read_frame(s.format, s.packet);
    if (status < 0) {
      // The end of the file (or of what is readable of it): drain the decoder.
      s.flushed = true;
      // A null packet puts the decoder into draining, so frames it held back for reordering still
      // come out before the end is reported.
      av.avcodec_send_packet(s.codec, nullptr);
      continue;
    }
    if (s.packet->stream_index == s.stream) {
      status = av.avcodec_send_packet(s.codec, s.packet);
      // A damaged packet is skipped; the decoder picks up again at the next good one.
      if (status < 0 && status != AVERROR(EAGAIN) && status != AVERROR_INVALIDDATA) {
        av.av_packet_unref(s.packet);
        error_ = "decoding failed (" + describe(av, status) + ")";
        return Next::error;
      }
    }
    av.av_packet_unref(s.packet);
  }
}

void VideoDecoder::present() {
  // av_frame_move_ref overwrites its target without releasing it, so the old frame has to go first
  // or its buffers leak. The move leaves `next` blank for the decoder.
  state_->av.av_frame_unref(state_->current);
  state_->av.av_frame_move_ref(state_->current, state_->next);
}

void VideoDecoder::convert(PixelImage& pixels) {
  State& s = *state_;
  const FfmpegLibrary& av = s.av;
  const AVFrame* frame = s.current;
  // The size is checked again because a stream can change it midway. A blank `current`, as before
  // the first present(), has width 0 and leaves `pixels` untouched.
  if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide) return;
  if (pixels.width() != frame->width || pixels.height() != frame->height)
    pixels = PixelImage(frame->width, frame->height);
  const auto format = static_cast<AVPixelFormat>(frame->format);
  // The scaler is kept between calls and rebuilt when the size or pixel format differs from what
  // it was made for, which spares the set-up on each frame.
  if (s.scaler == nullptr || s.scaler_width != frame->width || s.scaler_height != frame->height ||
      s.scaler_format != format) {
    av.sws_freeContext(s.scaler);
    s.scaler = av.sws_alloc_context();
    if (s.scaler == nullptr) return;
    av.av_opt_set_int(s.scaler, "srcw", frame->width, 0);
    av.av_opt_set_int(s.scaler, "srch", frame->height, 0);
    av.av_opt_set_int(s.scaler, "src_format", format, 0);
    av.av_opt_set_int(s.scaler, "dstw", frame->width, 0);
    av.av_opt_set_int(s.scaler, "dsth", frame->height, 0);
    av.av_opt_set_int(s.scaler, "dst_format", AV_PIX_FMT_RGBA, 0);
    av.av_opt_set_int(s.scaler, "sws_flags", SWS_BILINEAR, 0);
    av.av_opt_set_int(s.scaler, "threads", 0, 0);  // slices converted side by side
    if (av.sws_init_context(s.scaler, nullptr, nullptr) < 0) {
      av.sws_freeContext(s.scaler);
      // Null keeps the destructor from freeing it twice and makes the next call try again.
      s.scaler = nullptr;
      return;
    }
    s.scaler_width = frame->width;
    s.scaler_height = frame->height;
    s.scaler_format = format;
  }
  // The frame interface is the one that spreads slices over the scaler's threads; it
  // wants a counted buffer, so the pixel image is lent as one that frees nothing.
  const std::size_t bytes = pixels.pixels().size() * sizeof(Rgba8);
  auto* data = reinterpret_cast<std::uint8_t*>(pixels.row(0));
  AVFrame* target = s.converted;
  // `pixels` keeps ownership; its memory need only last through this call, as the unref at the end
  // drops the loan.
  target->buf[0] = av.av_buffer_create(
      data, bytes, [](void*, std::uint8_t*) {}, nullptr, 0);
  if (target->buf[0] == nullptr) return;
  target->width = frame->width;
  target->height = frame->height;
  target->format = AV_PIX_FMT_RGBA;
  target->data[0] = data;
  target->linesize[0] = frame->width * 4;
  av.sws_scale_frame(s.scaler, target, frame);
  av.av_frame_unref(target);
}

bool VideoDecoder::rewind() {
  State& s = *state_;
  const FfmpegLibrary& av = s.av;
  if (av.av_seek_frame(s.format, s.stream, s.start, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // Discards frames from before the seek and takes the decoder out of draining; without it a
  // decoder that had reached the end would accept no more packets.
  av.avcodec_flush_buffers(s.codec);
  // Left set, next_frame() would report the end as soon as the decoder asked for input.
  s.flushed = false;
  return true;
}

}  // namespace engine
