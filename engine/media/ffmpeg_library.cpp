#include "engine/media/ffmpeg_library.h"

#include "engine/core/system_library.h"

namespace engine {
namespace {

// The sonames of the versions the headers describe, so the table never meets another ABI.
#define ENGINE_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

base::Result<FfmpegLibrary, std::string> load() {
  auto libraries = SystemLibraries::open(
      {ENGINE_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), ENGINE_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
       ENGINE_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), ENGINE_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)});
  if (!libraries) return "cannot load FFmpeg: " + libraries.error();
  FfmpegLibrary av{};
#define ENGINE_FIND(name) libraries->find(av.name, #name)
  ENGINE_FIND(av_strerror);
  ENGINE_FIND(av_log_set_level);
  ENGINE_FIND(av_dict_set);
  ENGINE_FIND(av_dict_free);
  ENGINE_FIND(av_frame_alloc);
  ENGINE_FIND(av_frame_free);
  ENGINE_FIND(av_frame_unref);
  ENGINE_FIND(av_frame_move_ref);
  ENGINE_FIND(av_buffer_create);
  ENGINE_FIND(av_opt_set_int);
  ENGINE_FIND(av_packet_alloc);
  ENGINE_FIND(av_packet_free);
  ENGINE_FIND(av_packet_unref);
  ENGINE_FIND(avcodec_alloc_context3);
  ENGINE_FIND(avcodec_free_context);
  ENGINE_FIND(avcodec_parameters_to_context);
  ENGINE_FIND(avcodec_open2);
  ENGINE_FIND(avcodec_send_packet);
  ENGINE_FIND(avcodec_receive_frame);
  ENGINE_FIND(avcodec_flush_buffers);
  ENGINE_FIND(avformat_open_input);
  ENGINE_FIND(avformat_close_input);
  ENGINE_FIND(avformat_find_stream_info);
  ENGINE_FIND(av_find_best_stream);
  ENGINE_FIND(av_guess_frame_rate);
  ENGINE_FIND(av_read_frame);
  ENGINE_FIND(av_seek_frame);
  ENGINE_FIND(sws_alloc_context);
  ENGINE_FIND(sws_init_context);
  ENGINE_FIND(sws_freeContext);
  ENGINE_FIND(sws_scale_frame);
#undef ENGINE_FIND
#undef ENGINE_SONAME
  if (!libraries->missing().empty()) return "FFmpeg's libraries lack " + libraries->missing();
  // The library's own console lines would bypass the engine's log, and may come from its
  // worker threads; failures are reported through the decoder's results instead.
  av.av_log_set_level(AV_LOG_QUIET);
  return av;
}

}  // namespace

base::Result<const FfmpegLibrary*, std::string> ffmpeg_library() { return loaded_once<FfmpegLibrary, load>(); }

}  // namespace engine
