// shell — the app's executable: the launcher and its update flow, or the engine's demo scene.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "app/demo_scene.h"
#include "app/kit_gallery.h"
#include "app/launcher_run.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/device/device_config.h"
#include "engine/ui/sample_screen.h"

namespace {

// Turns the command line into one of three runs: the launcher, the demo scene or the interface
// kit. Arguments are gathered into one Options value and checked, then logging is set up, and only
// then does the chosen run start, so its messages find the log ready. Exit code 2 means an
// unusable command line and 1 a log file that cannot be opened or a demo picture that cannot be
// saved; the kit and the launcher supply their own codes. The text below ends on a colon because
// --help prints the device flags' help right after it.
constexpr const char* kUsage =
    "usage: shell --resources DIR [options] [device flags]\n"
    "       shell --demo [--seconds S] [--log-file PATH] [--screenshot PATH]\n"
    "       shell --kit-demo [--screenshots DIR] [--log-file PATH]\n"
    "\n"
    "Runs the app: the boot scene's Starter loads the configuration \"cfg\" from the\n"
    "resources folder, copies and loads the launcher bundle from the install package\n"
    "(the streaming-assets folder) and runs the update flow until \"MainGameObject\"\n"
    "gets its entry-point selector, which starts the SDK hub and the game module.\n"
    "\n"
    "  --resources DIR       built-in resources folder (cfg.asset)\n"
    "  --stop-after-handoff  quit once the game module's entry call has returned after the\n"
    "                        hand-off (exit 1 if it never does)\n"
    "  --after-handoff-seconds S  with --stop-after-handoff: keep running S seconds more\n"
    "                        (and, with --map-tour, until the tour is done)\n"
    "  --map-tour            once the game module has opened its demo map: pan its camera with\n"
    "                        a right-button drag and zoom it with wheel steps through the input,\n"
    "                        a picture before, after the pan and after the zoom (--screenshots);\n"
    "                        each frame then advances the clock by one frame at the frame rate,\n"
    "                        so the pictures are the same on every run\n"
    "  --seconds S           quit after S seconds of real time (at most 600)\n"
    "  --screenshots DIR     save a PNG of the launcher screen at each status change\n"
    "  --size WxH            screen size in pixels (default 540x960)\n"
    "  --window              show the app in a desktop window (the default when a display\n"
    "                        is found): its frames, mouse, touch and keys; closing the\n"
    "                        window quits the app\n"
    "  --headless            run without a window even where a display is found\n"
    "  --window-scale S      show the screen at most S times its size (default 1; the\n"
    "                        window is made smaller to fit the desktop)\n"
    "  --decline-offer-after S  answer a new-package offer with its second button\n"
    "                        after S seconds (for unattended runs)\n"
    "  --accept-offer-after S   answer it with its first button after S seconds:\n"
    "                        download the package, then hand it to the installer\n"
    "                        through the Java bridge, which ends the run (exit 0)\n"
    "  --log-file PATH       also append the log to PATH (only there when the console\n"
    "                        output already goes to PATH)\n"
    "  --demo                run the engine's demo scene instead and log its lifecycle\n"
    "                        (3 seconds unless --seconds says otherwise)\n"
    "  --kit-demo            show the interface kit and the tester tools on one screen, drive a\n"
    "                        scripted press, drag and region pass and save a PNG per step into\n"
    "                        --screenshots DIR (default out/kit-demo)\n"
    "  --screenshot PATH     with --demo: save a PNG of the sample interface screen\n"
    "                        (default out/sample/screen.png)\n"
    "  --help                show this text\n"
    "\n"
    "Device flags (the trusted CA file and the update server key are settings:\n"
    "--setting=trusted_ca_file=PATH, --setting=my_psw=KEY; so are the download limits\n"
    "download_stall_timeout=SECONDS (30), download_min_rate=BYTES_PER_SECOND (1024)\n"
    "over download_min_rate_seconds=SECONDS (30), package_max_mb=MB (2048, for a\n"
    "package of unannounced size), allow_http_package=true (a development server\n"
    "may offer its package over http; off by default), and the game module's web\n"
    "service and first token: --setting=HttpHost=URL/, --setting=HttpRequestUrl=URL/,\n"
    "--setting=DefaultToken=TOKEN):\n";

// automatic is settled in main by looking for a display, while the other two skip that search. If
// --window and --headless are both given, the later one wins.
enum class Display { automatic, window, headless };

// The defaults hold for whatever the command line leaves out. Parsing writes most launcher
// settings straight into launcher; main fills in its seconds and window at the end, once the mode
// is known.
struct Options {
  bool demo = false;
  bool kit_demo = false;
  Display display = Display::automatic;
  float seconds = 0;  // 0: the mode's default
  std::string log_file;
  std::string screenshot = "out/sample/screen.png";
  app::LauncherOptions launcher;
  // Views into argv, not copies; they stay valid because argv lives as long as the program.
  std::vector<std::string_view> device_args;  // handed to the device flags
};

// Splits at the first 'x', so "540x960" gives 540 and 960. The launcher's size is written only
// after both numbers pass, so a refused text leaves the earlier size in place.
bool parse_size(std::string_view text, app::LauncherOptions& launcher) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  const int width = std::atoi(std::string(text.substr(0, x)).c_str());
  const int height = std::atoi(std::string(text.substr(x + 1)).c_str());
  // atoi gives 0 for a side without digits, as in "x960", so the lower limit also catches missing
  // numbers.
  if (width < 16 || height < 16 || width > 4096 || height > 4096) return false;
  launcher.width = width;
  launcher.height = height;
  return true;
}

// The whole of `text` as a number from low to high; nothing for anything else.
std::optional<double> number_within(const char* text, double low, double high) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // Three refusals in one: no number at all (end never moved), text left after the number as in
  // "12s", and a value out of range. The range test is written as a negated "inside" so that NaN,
  // which fails every comparison, is refused too.
  if (end == text || *end != '\0' || !(value >= low && value <= high)) return std::nullopt;
  return value;
}

// False (after printing why) when the command line is not usable.
bool parse(int argc, char** argv, Options& options) {
  // Options are handled in order, so a repeated one overwrites its earlier value. Branches that
  // take a value advance i past it, which is why their error messages can print argv[i] as the
  // refused text.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Without a following argument, an option that needs a value matches no branch of its own and
    // ends in the last one, which reports it as incomplete.
    const bool has_value = i + 1 < argc;
    if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--kit-demo") {
      options.kit_demo = true;
    } else if (arg == "--seconds" && has_value) {
      const auto value = number_within(argv[++i], 0, 600);
      // 0 is refused here because a stored 0 means that no time was given, and main would then
      // silently use the mode's default.
      if (!value || *value == 0) {
        std::fprintf(stderr, "shell: --seconds wants a number of seconds above 0 and at most 600, not \"%s\"\n",
                     argv[i]);
        return false;
      }
      options.seconds = static_cast<float>(*value);
    } else if (arg == "--log-file" && has_value) {
      options.log_file = argv[++i];
    } else if (arg == "--screenshot" && has_value) {
      options.screenshot = argv[++i];
    } else if (arg == "--resources" && has_value) {
      options.launcher.resources = argv[++i];
    } else if (arg == "--map-tour") {
      options.launcher.map_tour = true;
    } else if (arg == "--stop-after-handoff") {
      options.launcher.stop_after_handoff = true;
    } else if (arg == "--after-handoff-seconds" && has_value) {
      const auto value = number_within(argv[++i], 0, 600);
      // Unlike --seconds, 0 is accepted: it asks for no extra running time after the hand-off.
      if (!value) {
        std::fprintf(stderr, "shell: --after-handoff-seconds wants seconds from 0 to 600, not \"%s\"\n", argv[i]);
        return false;
      }
      options.launcher.after_handoff_seconds = *value;
    } else if ((arg == "--decline-offer-after" || arg == "--accept-offer-after") && has_value) {
      // The two options share one check and differ only in the field that receives the delay. A
      // delay of 0 is valid.
      const auto value = number_within(argv[++i], 0, 600);
      if (!value) {
        std::fprintf(stderr, "shell: %s wants seconds from 0 to 600, not \"%s\"\n", std::string(arg).c_str(), argv[i]);
        return false;
      }
      (arg == "--accept-offer-after" ? options.launcher.accept_offer_after : options.launcher.decline_offer_after) =
          *value;
    } else if (arg == "--window") {
      options.display = Display::window;
    } else if (arg == "--headless") {
      options.display = Display::headless;
    } else if (arg == "--window-scale" && has_value) {
      const auto value = number_within(argv[++i], 0.1, 8);
      if (!value) {
        std::fprintf(stderr, "shell: --window-scale wants a factor from 0.1 to 8, not \"%s\"\n", argv[i]);
        return false;
      }
      options.launcher.window_scale = static_cast<float>(*value);
    } else if (arg == "--screenshots" && has_value) {
      options.launcher.screenshots = argv[++i];
    } else if (arg == "--size" && has_value) {
      if (!parse_size(argv[++i], options.launcher)) {
        std::fprintf(stderr, "shell: --size wants WIDTHxHEIGHT between 16 and 4096, not \"%s\"\n", argv[i]);
        return false;
      }
    } else if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
      // Exact option names were tried above, so what arrives here has the form --name=value, such
      // as --setting=download_min_rate=1024. It is only collected; whether the name is known is
      // decided after the loop.
      options.device_args.push_back(arg);
    } else {
      std::fprintf(stderr, "shell: unknown or incomplete option \"%s\" (see shell --help)\n", argv[i]);
      return false;
    }
  }
  // Tests for 0 or more rather than above 0, since a delay of 0 also counts as given. The check
  // waits until the loop is over so that the order of the two options does not matter.
  if (options.launcher.accept_offer_after >= 0 && options.launcher.decline_offer_after >= 0) {
    std::fputs("shell: give --accept-offer-after or --decline-offer-after, not both\n", stderr);
    return false;
  }
  // Applies the collected flags to the launcher's device facts in one go. The result is either an
  // error text or the list of arguments that were not recognised.
  const engine::DeviceFlags flags = engine::apply_device_flags(options.device_args, options.launcher.facts);
  if (!flags) {
    std::fprintf(stderr, "shell: %s\n", flags.error().c_str());
    return false;
  }
  // Leftovers belong to nobody, so the first one is reported and the run refused; a misspelt flag
  // would otherwise go unnoticed.
  if (!flags->empty()) {
    std::fprintf(stderr, "shell: unknown option \"%s\" (see shell --help)\n", std::string(flags->front()).c_str());
    return false;
  }
  return true;
}

// True when path names the file that descriptor fd writes to: a console sent into the log
// file would otherwise put every line there twice.
// A desktop the window could open on: an X or Wayland display named in the environment.
bool display_found() {
  // A variable that is set but empty counts as no display, so clearing DISPLAY and WAYLAND_DISPLAY
  // is enough to make the automatic choice run without a window.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Compares device and inode numbers instead of names, so a relative path, a symbolic link or a
// hard link to the same file still matches. If either lookup fails the answer is false, and the
// console output is kept.
bool writes_to(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

int run_demo(float seconds, const std::string& screenshot_path) {
  engine::World world;
  app::register_demo_scene(world, seconds);
  // The scene is looked up by name, so it must have been registered with the world first.
  world.load_scene("demo");
  engine::log_info("demo: running for " + app::format_seconds(seconds) + " s");
  // A margin over the demo's own length, should its quit request never come.
  const std::uint64_t frames = engine::FrameLoop::run(world, {seconds + 5.0, 60});
  engine::log_info("demo: " + std::to_string(frames) + " frames");

  const std::filesystem::path screenshot = screenshot_path;
  std::error_code ignored;
  // A bare file name such as "screen.png" has no parent folder to create. An error from creating
  // one is dropped on purpose, because the result of the save below alone decides between success
  // and exit code 1.
  if (screenshot.has_parent_path()) std::filesystem::create_directories(screenshot.parent_path(), ignored);
  if (auto saved = engine::save_sample_screen_png(screenshot); !saved) {
    engine::log_error("demo: cannot save the screenshot: " + saved.error().message);
    return 1;
  }
  engine::log_info("demo: sample screen saved as " + screenshot.string());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Looks for --help before anything is parsed, so the help appears even when other arguments are
  // wrong or required ones are absent.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(std::string(engine::device_flags_help()).c_str(), stdout);
      return 0;
    }
  Options options;
  if (!parse(argc, argv, options)) return 2;
  if (options.demo && options.kit_demo) {
    std::fputs("shell: give --demo or --kit-demo, not both\n", stderr);
    return 2;
  }
  // Neither demo mode reads the resources folder, so both checks on it below apply to the launcher
  // alone.
  const bool any_demo = options.demo || options.kit_demo;
  if (!any_demo && options.launcher.resources.empty()) {
    std::fputs("shell: give --resources DIR (or --demo); see shell --help\n", stderr);
    return 2;
  }
  // The error_code overload keeps is_directory from throwing; a path that cannot be examined is
  // then reported like one that does not exist.
  if (std::error_code error; !any_demo && !std::filesystem::is_directory(options.launcher.resources, error)) {
    std::fprintf(stderr, "shell: the resources folder \"%s\" does not exist\n", options.launcher.resources.c_str());
    return 2;
  }

  bool console = true;
  if (!options.log_file.empty()) {
    auto file = std::make_shared<engine::FileSink>(options.log_file);
    if (!file->is_open()) {
      std::fprintf(stderr, "shell: cannot open the log file \"%s\"\n", options.log_file.c_str());
      return 1;
    }
    // Must follow the opening of the log file, since the comparison needs the file to exist. With
    // "--log-file run.log 2>run.log", descriptor 2 is that very file, so console becomes false and
    // each line is written once, by the file sink.
    console = !writes_to(options.log_file, 1) && !writes_to(options.log_file, 2);
    engine::logger().add_sink(file);
  }
  if (console) engine::logger().add_sink(std::make_shared<engine::ConsoleSink>());

  if (options.kit_demo)
    return app::run_kit_gallery(options.launcher.screenshots.empty() ? std::filesystem::path("out/kit-demo")
                                                                     : options.launcher.screenshots);
  // Without --seconds the stored value is 0, which becomes 3 here. The launcher instead receives
  // the 0 unchanged on the next line.
  if (options.demo) return run_demo(options.seconds > 0 ? options.seconds : 3, options.screenshot);
  options.launcher.seconds = options.seconds;
  // --window asks for a window even where no display is found, --headless makes both halves false,
  // and the display search runs only when neither was given.
  options.launcher.window =
      options.display == Display::window || (options.display == Display::automatic && display_found());
  return app::run_launcher(options.launcher);
}
