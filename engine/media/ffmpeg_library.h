// ffmpeg_library.h — FFmpeg's functions the video decoder calls, loaded on the first video
// rather than at start.
//
//   FfmpegLibrary     the functions, by their FFmpeg names
//   ffmpeg_library    loads libavutil, libavcodec, libavformat and libswscale once; the table,
//                     or why it could not be loaded
//
// The four libraries and what they pull in (over a hundred codec and network libraries) cost
// every process about 24 MB of memory and a share of its start when linked; most runs never
// play a video.
#pragma once

#include <string>

#include "base/result.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine {

struct FfmpegLibrary {
  decltype(&::av_strerror) av_strerror;
  decltype(&::av_log_set_level) av_log_set_level;
  decltype(&::av_dict_set) av_dict_set;
  decltype(&::av_dict_free) av_dict_free;
  decltype(&::av_frame_alloc) av_frame_alloc;
  decltype(&::av_frame_free) av_frame_free;
  decltype(&::av_frame_unref) av_frame_unref;
  decltype(&::av_frame_move_ref) av_frame_move_ref;
  decltype(&::av_buffer_create) av_buffer_create;
  decltype(&::av_opt_set_int) av_opt_set_int;
  decltype(&::av_packet_alloc) av_packet_alloc;
  decltype(&::av_packet_free) av_packet_free;
  decltype(&::av_packet_unref) av_packet_unref;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
  decltype(&::avcodec_free_context) avcodec_free_context;
  decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context;
  decltype(&::avcodec_open2) avcodec_open2;
  decltype(&::avcodec_send_packet) avcodec_send_packet;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame;
  decltype(&::avcodec_flush_buffers) avcodec_flush_buffers;
  decltype(&::avformat_open_input) avformat_open_input;
  decltype(&::avformat_close_input) avformat_close_input;
  decltype(&::avformat_find_stream_info) avformat_find_stream_info;
  decltype(&::av_find_best_stream) av_find_best_stream;
  decltype(&::av_guess_frame_rate) av_guess_frame_rate;
  decltype(&::av_read_frame) av_read_frame;
  decltype(&::av_seek_frame) av_seek_frame;
  decltype(&::sws_alloc_context) sws_alloc_context;
  decltype(&::sws_init_context) sws_init_context;
  decltype(&::sws_freeContext) sws_freeContext;
  decltype(&::sws_scale_frame) sws_scale_frame;
};

// Loaded once per process and kept (the libraries are never unloaded); a failure is kept too.
base::Result<const FfmpegLibrary*, std::string> ffmpeg_library();

}  // namespace engine
