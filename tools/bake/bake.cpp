/*
 * Turns a video into numbered JPEG files, then writes the JSON documents that play them as an
 * animation. The calling thread decodes and pushes frames into a bounded queue, while worker
 * threads pop, encode and count what they saved. A failure on either side stores its message
 * before it stops the queue, which releases the other side. The threads are joined before the
 * outcome is read. Given the frame count, the clip step names its sprites from 1 upwards without
 * looking in the folder.
 */
#include "tools/bake/bake.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/file_util.h"
#include "engine/io/resources.h"
#include "engine/media/video_decoder.h"
#include "engine/render/pixel_image.h"
#include "shell/sprite_anim/baked_frames.h"

namespace tools {
namespace {

constexpr int kMaxWorkers = 8;

// Frames waiting for a worker; bounded so decoding never runs far ahead of encoding.
class FrameQueue {
 public:
  explicit FrameQueue(std::size_t capacity) : capacity_(capacity) {}

  // False once the queue has been stopped.
  bool push(std::int64_t frame, engine::PixelImage image) {
    std::unique_lock lock(mutex_);
    // Blocks the decoder while the queue is full. stopped_ has to be part of the test: after a
    // failure the workers quit and nobody pops, so a wait for space alone would not end.
    space_.wait(lock, [&] { return stopped_ || items_.size() < capacity_; });
    if (stopped_) return false;
    items_.emplace_back(frame, std::move(image));
    ready_.notify_one();
    return true;
  }
  std::optional<std::pair<std::int64_t, engine::PixelImage>> pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return stopped_ || closed_ || !items_.empty(); });
    // Stopping wins over queued frames, which are then dropped. After close() the queue is drained
    // first: with 3 frames left, three more pops succeed and the next returns nothing, which ends
    // the worker's loop.
    if (stopped_ || items_.empty()) return std::nullopt;
    auto item = std::move(items_.front());
    items_.pop_front();
    space_.notify_one();
    return item;
  }
  void close() {  // no more frames: workers finish what is queued
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Several workers may be asleep on an empty queue, so all are woken. space_ needs no signal,
    // because the thread that closes the queue is the one that pushes.
    ready_.notify_all();
  }
  void stop() {  // a failure: everyone gives up at once
    std::lock_guard lock(mutex_);
    stopped_ = true;
    ready_.notify_all();
    space_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable space_;
  std::deque<std::pair<std::int64_t, engine::PixelImage>> items_;
  std::size_t capacity_;
  bool closed_ = false;
  bool stopped_ = false;
};

int worker_count(const BakeOptions& options) {
  if (options.workers > 0) return options.workers;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency() may return 0 when the count is unknown, which becomes 1 here; 16 cores
  // become 8. A count given in the options was returned above without this cap.
  return std::clamp(cores, 1, kMaxWorkers);
}

}  // namespace

BakeResult bake_video(const std::filesystem::path& video, const std::filesystem::path& out_dir,
                      const BakeOptions& options, const BakeProgress& progress) {
  if (options.quality < 1 || options.quality > 100)
    return std::string("the quality must be a whole number from 1 to 100");
  auto opened = engine::VideoDecoder::open(video.string());
  if (!opened) return opened.error().message;
  engine::VideoDecoder& decoder = *opened.value();
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) return "cannot make the folder \"" + out_dir.string() + "\": " + error.message();

  BakeReport report{0, decoder.width(), decoder.height(), decoder.frame_rate()};
  // Frame 0 is not written, so a container count of 100 gives 99, and a count of 0 gives 0 rather
  // than -1.
  const std::int64_t expected = std::max<std::int64_t>(decoder.frame_count() - 1, 0);
  const int workers = worker_count(options);
  // Two waiting frames per worker, so 8 workers allow at most 16 decoded images in the queue.
  FrameQueue queue(static_cast<std::size_t>(workers) * 2);
  std::mutex state_mutex;
  std::int64_t written = 0;
  std::string failure;

  // The workers hold references to the locals above, and destroying a thread that was not joined
  // ends the program. From here to the join, leave the decoding loop with break, not return.
  std::vector<std::thread> threads;
  for (int i = 0; i < workers; ++i) {
    threads.emplace_back([&] {
      while (auto item = queue.pop()) {
        auto saved = Coldfix::SaveBakedFrame(out_dir, item->first, item->second, options.quality);
        // Taken only after the frame is saved, so that encoding runs in parallel. queue.stop()
        // below locks the queue's mutex while this one is held; that order is sound because the
        // queue never takes state_mutex.
        std::lock_guard lock(state_mutex);
        if (!saved) {
          if (failure.empty()) failure = "frame " + std::to_string(item->first) + ": " + saved.error().message;
          queue.stop();
          return;
        }
        ++written;
      }
    });
  }

  std::int64_t frame = -1;
  std::int64_t reported = 0;
  const auto report_progress = [&] {
    std::int64_t done = 0;
    {
      std::lock_guard lock(state_mutex);
      done = written;
    }
    // Runs on the calling thread with the lock released, so a slow callback does not hold up the
    // workers. The total is raised when the estimate was low: 99 expected and 101 done reports 101
    // of 101.
    if (progress && done != reported) progress(done, std::max(expected, done));
    reported = done;
  };
  for (;;) {
    double seconds = 0;
    const engine::VideoDecoder::Next next = decoder.next_frame(seconds);
    if (next == engine::VideoDecoder::Next::error) {
      std::lock_guard lock(state_mutex);
      if (failure.empty()) failure = "\"" + video.string() + "\": " + decoder.error();
      queue.stop();
      break;
    }
    if (next == engine::VideoDecoder::Next::end) break;
    decoder.present();
    // Frame 0 is not written, as the in-game baker skips it.
    if (++frame < 1) continue;
    engine::PixelImage image;
    decoder.convert(image);
    if (image.empty()) {
      std::lock_guard lock(state_mutex);
      if (failure.empty()) failure = "frame " + std::to_string(frame) + " could not be converted";
      queue.stop();
      break;
    }
    // push() refuses a frame only after stop(), and whoever stopped the queue had already stored
    // the message, so none is set here.
    if (!queue.push(frame, std::move(image))) break;
    report_progress();
  }
  queue.close();
  for (std::thread& thread : threads) thread.join();
  report_progress();
  if (!failure.empty()) return failure;
  if (written == 0) return "\"" + video.string() + "\" holds no frame after the first";
  // Without a failure every pushed frame was saved, and the numbers were given out from 1 without
  // gaps, so this count is also the number of the last file.
  report.frames_written = written;
  return report;
}

ClipResult write_clip_assets(const std::filesystem::path& out_dir, const std::string& resource_folder,
                             std::int64_t frames, double frame_rate, bool loop) {
  if (!engine::is_valid_resource_name(resource_folder))
    return "\"" + resource_folder + "\" is not a resource name (a relative path with \"/\" between its parts)";
  if (frames < 1) return std::string("there are no frames to pack");
  if (!(frame_rate > 0)) return std::string("the clip needs a frame rate above 0 (the video names none: give --fps)");
  const std::string name = std::filesystem::path(resource_folder).filename().string();
  // For "fx/boom" the name is "boom" and the clip is "fx/boom/boom", which matches boom.anim
  // inside that folder.
  const std::string clip_name = resource_folder + "/" + name;

  nlohmann::json sprites = nlohmann::json::array();
  for (std::int64_t frame = 1; frame <= frames; ++frame)
    sprites.push_back(resource_folder + "/" + Coldfix::BakedFrameName(frame));
  const nlohmann::json clip = {{"frame_rate", frame_rate}, {"loop", loop}, {"sprites", sprites}};
  const nlohmann::json state = {{"name", clip_name},
                                {"clip", clip_name},
                                {"behaviours", {"SpriteAnimStateMachineBehaviour", "StateMachineBehaviourMessager"}}};
  const nlohmann::json controller = {{"parameters", nlohmann::json::array()},
                                     {"layers",
                                      {{{"name", "Base"},
                                        {"default_state", clip_name},
                                        {"states", {state}},
                                        {"transitions", nlohmann::json::array()}}}}};

  ClipAssets assets{out_dir / (name + ".anim"), out_dir / (name + "_player.controller"), clip_name,
                    clip_name + "_player"};
  // The clip goes first. If the controller then fails, the new clip file stays in place, since
  // only each single file is replaced atomically, not the pair.
  for (const auto& [path, document] : {std::pair{assets.clip, clip}, std::pair{assets.controller, controller}}) {
    const std::string text = document.dump(2) + "\n";
    auto written =
        engine::write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!written) return written.error().message;
  }
  return assets;
}

}  // namespace tools
