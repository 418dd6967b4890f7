// bake.h — a video into the numbered JPEG series the in-game baker writes, and the
// sprite-animation assets that play it.
//
//   BakeOptions       JPEG quality, encoding threads
//   bake_video        every frame after the first as OUTDIR/NNN.jpg (frame 7 is 007.jpg),
//                     each file replaced atomically; decoding on the calling thread,
//                     encoding and writing spread over worker threads; progress per frame
//   write_clip_assets OUTDIR/<name>.anim (the frames as a clip) and
//                     OUTDIR/<name>_player.controller (one state named like the clip, with
//                     both state-message behaviours; resource names must differ by more
//                     than the extension),
//                     where OUTDIR is the resource folder `resource_folder` and <name> its
//                     last part
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/result.h"

namespace tools {

struct BakeOptions {
  int quality = 75;  // 1 to 100
  int workers = 0;   // encoding threads; 0: one per core, at most 8
};

struct BakeReport {
  std::int64_t frames_written = 0;  // files 001 .. frames_written
  int width = 0;
  int height = 0;
  double frame_rate = 0;  // of the video; 0 when it names none
};

using BakeResult = base::Result<BakeReport, std::string>;
// done: frames written so far; total: the frames expected (an estimate from the container).
using BakeProgress = std::function<void(std::int64_t done, std::int64_t total)>;

BakeResult bake_video(const std::filesystem::path& video, const std::filesystem::path& out_dir,
                      const BakeOptions& options, const BakeProgress& progress);

struct ClipAssets {
  std::filesystem::path clip;        // the .anim file
  std::filesystem::path controller;  // the .controller file
  std::string clip_name;             // its resource name: the state the controller plays
  std::string controller_name;       // the controller's resource name
};

using ClipResult = base::Result<ClipAssets, std::string>;

// resource_folder: OUTDIR's resource name ("fx/boom"), as the game loads it.
ClipResult write_clip_assets(const std::filesystem::path& out_dir, const std::string& resource_folder,
                             std::int64_t frames, double frame_rate, bool loop);

}  // namespace tools
