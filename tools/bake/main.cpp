// shell-bake: bakes a video into the numbered JPEG frames of a sprite animation.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/bake/bake.h"

namespace {

// Command line front end for baking a video and, on request, packing the frames into a clip.
// Arguments are checked in full before any work starts, so a usage error leaves the output folder
// untouched. Baking then reports through a callback to the progress display, which is finished
// before any other message is printed. The clip step runs last because it needs the number of
// frames written and, unless one was given, the frame rate found in the video.
constexpr const char* kHelp =
    R"(usage: shell-bake VIDEO OUTDIR [--quality N] [--clip RESOURCE_FOLDER [--fps N] [--loop]] [--jobs N]
       shell-bake --help

Decodes VIDEO (.mp4, .webm, ...) and writes every frame after the first to OUTDIR as
001.jpg, 002.jpg, ... 999.jpg, 1000.jpg, ...: the same series the in-game baker writes.
Existing frame files are replaced whole; OUTDIR is made when missing.

  --quality N              JPEG quality, 1 to 100 (default 75)
  --clip RESOURCE_FOLDER   also pack the frames into a sprite-animation clip: OUTDIR's
                           resource name (for example fx/boom when OUTDIR is
                           <resources>/fx/boom) names the frames; writes OUTDIR/boom.anim
                           and OUTDIR/boom_player.controller, whose one state (named like the
                           clip) carries the state-message behaviours the sprite player uses
  --fps N                  the clip's frames per second (default: the video's)
  --loop                   the clip loops
  --jobs N                 encoding threads (default: one per core, at most 8)

Progress goes to the terminal (standard error). Exit status 0 when done, 1 when the
video or the output failed, 2 for bad arguments.
)";

int usage_error(const std::string& message) {
  std::cerr << "shell-bake: " << message << "\n(see shell-bake --help)\n";
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "shell-bake: " << message << "\n";
  return 1;
}

// Accepts digits only, so signs, spaces and fractions are refused. The limit of 6 characters keeps
// std::stoi within range, the largest text being 999999; leading zeros pass, so "075" is 75. value
// is overwritten even when the range test fails, so use it only after a true result.
bool parse_int(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(text);
  return value >= low && value <= high;
}

// std::stod stops at the first character it cannot use, so the used length is compared with the
// whole text: "24fps" uses 2 of 5 characters and is refused. Text without a number, or a number
// too large for a double, throws and ends up as false. The range test also turns away "nan" and
// "inf".
bool parse_fps(const std::string& text, double& value) {
  try {
    std::size_t used = 0;
    value = std::stod(text, &used);
    return used == text.size() && value > 0 && value <= 1000;
  } catch (const std::exception&) {
    return false;
  }
}

// A bar redrawn in place on a terminal; a line per tenth otherwise (logs stay short).
class ProgressBar {
 public:
  ProgressBar() : terminal_(::isatty(STDERR_FILENO) == 1) {}

  void show(std::int64_t done, std::int64_t total) {
    // A total of 0 shows as 0%. bake_video never passes a total below done, which keeps this at
    // 100 or less; the bar relies on that, as a higher value would make the count of dots below
    // negative.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    if (terminal_) {
      constexpr int kWidth = 30;
      // Rounds down: 45% of 30 cells is 13 filled and 17 dots.
      const int filled = percent * kWidth / 100;
      std::fprintf(stderr, "\rshell-bake: [%s%s] %3d%%  %lld/%lld frames",
                   std::string(static_cast<std::size_t>(filled), '#').c_str(),
                   std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), percent,
                   static_cast<long long>(done), static_cast<long long>(total));
      std::fflush(stderr);
      drawn_ = true;
    } else if (percent / 10 > last_tenth_) {
      // Remembers the tenth already logged: 20% prints a line, 21% to 29% print nothing, and 30%
      // prints again. Starting from -1 lets the first report through even at 0%.
      last_tenth_ = percent / 10;
      std::fprintf(stderr, "shell-bake: %d%%  %lld/%lld frames\n", percent, static_cast<long long>(done),
                   static_cast<long long>(total));
    }
  }
  void finish() {
    // The bar leaves the cursor on its own line, so this keeps the next message from being
    // appended to it. Nothing is printed when no bar was drawn.
    if (drawn_) std::fputc('\n', stderr);
    drawn_ = false;
  }

 private:
  bool terminal_;
  bool drawn_ = false;
  int last_tenth_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  std::string positional[2];
  int positional_count = 0;
  tools::BakeOptions options;
  std::string clip_folder;
  // 0 means that --fps was not given; parse_fps refuses 0, so the two cannot be confused.
  double fps = 0;
  bool loop = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    }
    const bool takes_value = arg == "--quality" || arg == "--clip" || arg == "--fps" || arg == "--jobs";
    // Checked once for all options that take a value, so each branch below can read argv[++i]
    // without a test of its own.
    if (takes_value && i + 1 >= argc) return usage_error("missing value after " + arg);
    if (arg == "--quality") {
      if (!parse_int(argv[++i], 1, 100, options.quality))
        return usage_error("--quality takes a whole number from 1 to 100");
    } else if (arg == "--jobs") {
      if (!parse_int(argv[++i], 1, 256, options.workers))
        return usage_error("--jobs takes a whole number from 1 to 256");
    } else if (arg == "--clip") {
      clip_folder = argv[++i];
    } else if (arg == "--fps") {
      if (!parse_fps(argv[++i], fps)) return usage_error("--fps takes a number above 0 and at most 1000");
    } else if (arg == "--loop") {
      loop = true;
    } else if (arg.rfind("--", 0) == 0) {
      return usage_error("unknown option " + arg);
    } else if (positional_count < 2) {
      positional[positional_count++] = arg;
    } else {
      return usage_error("one VIDEO and one OUTDIR, found more: " + arg);
    }
  }
  if (positional_count < 2) return usage_error("give a VIDEO and an OUTDIR");
  // Looked at after the loop because the options may come in any order, with --fps ahead of
  // --clip.
  if ((fps > 0 || loop) && clip_folder.empty()) return usage_error("--fps and --loop go with --clip");

  ProgressBar bar;
  const auto started = std::chrono::steady_clock::now();
  auto baked = tools::bake_video(positional[0], positional[1], options,
                                 [&](std::int64_t done, std::int64_t total) { bar.show(done, total); });
  // Comes before the result is tested, so that an error message also starts on a fresh line.
  bar.finish();
  if (!baked) return fail(baked.error());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "shell-bake: %lld frames of %dx%d written to %s in %.2f s\n",
               static_cast<long long>(baked->frames_written), baked->width, baked->height, positional[1].c_str(),
               seconds);
  if (!clip_folder.empty()) {
    // The frames are already on disk here. If packing fails, for example because neither the video
    // nor --fps gives a rate, the exit status is 1 but the frames stay.
    auto packed = tools::write_clip_assets(positional[1], clip_folder, baked->frames_written,
                                           fps > 0 ? fps : baked->frame_rate, loop);
    if (!packed) return fail(packed.error());
    std::fprintf(stderr, "shell-bake: clip \"%s\" in %s, its controller \"%s\" in %s\n", packed->clip_name.c_str(),
                 packed->clip.c_str(), packed->controller_name.c_str(), packed->controller.c_str());
  }
  return 0;
}
