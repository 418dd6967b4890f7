// shell — the app's executable. For now it runs the engine's demo scene.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/demo_scene.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"

namespace {

constexpr const char* kUsage =
    "usage: shell --demo [--seconds S] [--log-file PATH]\n"
    "\n"
    "  --demo            run the demo scene on the real clock and log its lifecycle\n"
    "  --seconds S       how long the demo runs (default 3, at most 600)\n"
    "  --log-file PATH   also append the log to PATH\n"
    "  --help            show this text\n";

struct Options {
  bool demo = false;
  float seconds = 3;
  std::string log_file;
};

// False (after printing why) when the command line is not usable.
bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--seconds" && has_value) {
      char* end = nullptr;
      const double value = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !(value > 0 && value <= 600)) {
        std::fprintf(stderr, "shell: --seconds wants a number of seconds above 0 and at most 600, not \"%s\"\n", argv[i]);
        return false;
      }
      options.seconds = static_cast<float>(value);
    } else if (arg == "--log-file" && has_value) {
      options.log_file = argv[++i];
    } else {
      std::fprintf(stderr, "shell: unknown or incomplete option \"%s\"\n%s", argv[i], kUsage);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  Options options;
  if (!parse(argc, argv, options)) return 2;
  if (!options.demo) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  engine::logger().add_sink(std::make_shared<engine::ConsoleSink>());
  if (!options.log_file.empty()) {
    auto file = std::make_shared<engine::FileSink>(options.log_file);
    if (!file->is_open()) {
      std::fprintf(stderr, "shell: cannot open the log file \"%s\"\n", options.log_file.c_str());
      return 1;
    }
    engine::logger().add_sink(file);
  }

  engine::World world;
  app::register_demo_scene(world, options.seconds);
  world.load_scene("demo");
  engine::log_info("demo: running for " + app::format_seconds(options.seconds) + " s");
  // A margin over the demo's own length, should its quit request never come.
  const std::uint64_t frames = engine::FrameLoop::run(world, {options.seconds + 5.0, 60});
  engine::log_info("demo: " + std::to_string(frames) + " frames");
  return 0;
}
