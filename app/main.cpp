// shell — the app's executable. For now it runs the engine's demo scene.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/demo_scene.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/ui/sample_screen.h"

namespace {

constexpr const char* kUsage =
    "usage: shell --demo [--seconds S] [--log-file PATH] [--screenshot PATH]\n"
    "\n"
    "  --demo            run the demo scene on the real clock and log its lifecycle\n"
    "  --seconds S       how long the demo runs (default 3, at most 600)\n"
    "  --log-file PATH   also append the log to PATH\n"
    "  --screenshot PATH save a PNG of the sample interface screen (default out/demo/screen.png)\n"
    "  --help            show this text\n";

struct Options {
  bool demo = false;
  float seconds = 3;
  std::string log_file;
  std::string screenshot = "out/demo/screen.png";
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
    } else if (arg == "--screenshot" && has_value) {
      options.screenshot = argv[++i];
    } else {
      std::fprintf(stderr, "shell: unknown or incomplete option \"%s\" (see shell --help)\n", argv[i]);
      return false;
    }
  }
  const engine::DeviceFlags flags = engine::apply_device_flags(options.device_args, options.launcher.facts);
  if (flags.error) {
    std::fprintf(stderr, "shell: %s\n", flags.error->c_str());
    return false;
  }
  if (!flags.other_args.empty()) {
    std::fprintf(stderr, "shell: unknown option \"%s\" (see shell --help)\n", std::string(flags.other_args.front()).c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(engine::device_flags_help().data(), stdout);
      return 0;
    }
  Options options;
  if (!parse(argc, argv, options)) return 2;
  if (!options.demo && options.launcher.resources.empty()) {
    std::fputs("shell: give --resources DIR (or --demo); see shell --help\n", stderr);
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

  if (!options.demo) {
    options.launcher.seconds = options.seconds;
    return app::run_launcher(options.launcher);
  }
  if (options.seconds <= 0) options.seconds = 3;
  engine::World world;
  app::register_demo_scene(world, options.seconds);
  world.load_scene("demo");
  engine::log_info("demo: running for " + app::format_seconds(options.seconds) + " s");
  // A margin over the demo's own length, should its quit request never come.
  const std::uint64_t frames = engine::FrameLoop::run(world, {options.seconds + 5.0, 60});
  engine::log_info("demo: " + std::to_string(frames) + " frames");

  const std::filesystem::path screenshot = options.screenshot;
  std::error_code ignored;
  if (screenshot.has_parent_path()) std::filesystem::create_directories(screenshot.parent_path(), ignored);
  if (auto saved = engine::save_sample_screen_png(screenshot); !saved) {
    engine::log_error("demo: cannot save the screenshot: " + saved.error().message);
    return 1;
  }
  engine::log_info("demo: sample screen saved as " + screenshot.string());
  return 0;
}
