/*
 * Drives a screenshot as a coroutine that spans the end of a frame. OnCapture starts Capture
 * unless IsTakingPickture is set; Capture hides the interface, waits, reads the pixels back,
 * encodes and writes them, then undoes the hiding. The label that on_frame refreshes also serves
 * as the folder name, so display and storage stay in step.
 */
#include "shell/diagnostics/screen_capturer.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/durable_file.h"
#include "engine/render/render_target.h"

namespace Coldfix {
namespace {

// The optional tells "not computed yet" from a computed path, and the local static is built on
// first use.
std::optional<std::string>& CachedImagePath() {
  static std::optional<std::string> path;
  return path;
}

}  // namespace

// The reference points into the cached value, so it must not be kept across ResetStatics.
const std::string& ScreenCapturer::CapturerImagePath() {
  std::optional<std::string>& path = CachedImagePath();
  if (!path) {
    std::error_code error;
    // With an error_code this does not throw. On failure the path is empty and the result is the
    // relative "CapturerImages".
    const std::filesystem::path working = std::filesystem::current_path(error);
    path = (working / "CapturerImages").string();
  }
  return *path;
}

void ScreenCapturer::ResetStatics() { CachedImagePath().reset(); }

std::string ScreenCapturer::CaptureFileName(const std::tm& local) {
  char text[64];
  // The name has one-second resolution: 15:04:05 and 03:04:05 on the same day both give
  // "03-04-05".
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d %I-%M-%S", &local);
  return std::string(text, length) + ".jpg";
}

std::string ScreenCapturer::ResolutionText() const {
  return std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height());
}

void ScreenCapturer::on_first_frame() {
  if (!swh)
    engine::log_error("ScreenCapturer: swh is not set on \"" + name() + "\"; captures go into the resolution's folder");
  if (!main)
    engine::log_error("ScreenCapturer: main is not set on \"" + name() + "\"; no panel is hidden during a capture");
}

void ScreenCapturer::on_frame() {
  if (engine::Text* label = swh.get()) label->set_text(ResolutionText());
}

engine::SceneObject* ScreenCapturer::gmCanvas() {
  // While nothing has been found, each call searches again.
  if (!_gmCanvas) _gmCanvas = world().find(GMCanvasName);
  return _gmCanvas.get();
}

void ScreenCapturer::ShowConsoleC(bool v) {
  if (!consoleButton_) consoleButton_ = world().find(ConsoleButtonPath);
  if (engine::SceneObject* button = consoleButton_.get()) button->set_active(v);
}

void ScreenCapturer::OnPause() {
  engine::Time& clock = world().time();
  // The earlier speed is not remembered: from 2, one press gives 0 and the next gives 1.
  clock.set_time_scale(clock.time_scale() == 0 ? 1.0f : 0.0f);
}

void ScreenCapturer::OnCapture() {
  if (IsTakingPickture) return;
  start_routine(Capture());
}

engine::Routine ScreenCapturer::Capture() {
  if (engine::SceneObject* panel = main.get()) panel->set_active(false);
  ShowConsoleC(false);
  IsTakingPickture = true;
  if (engine::SceneObject* canvas = gmCanvas()) canvas->set_active(false);

  // The objects hidden above must be missing from a drawn frame before its pixels are read.
  // Handles are resolved again after this wait, since objects may have gone meanwhile.
  co_await engine::EndOfFrame{};

  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  t2dPhoto = std::make_shared<engine::Texture2D>(width, height);
  t2dPhoto->read_pixels(engine::PixelRect{0, 0, width, height}, 0, 0);
  t2dPhoto->apply();

  const auto bytes = t2dPhoto->encode_to_jpg(100);
  const engine::Text* label = swh.get();
  const std::filesystem::path folder =
      std::filesystem::path(CapturerImagePath()) / (label != nullptr ? label->text() : ResolutionText());
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const std::string file = folder.string() + "/" + CaptureFileName(local);
  std::error_code error;
  // A folder that already exists is not an error, so later captures at the same resolution pass.
  std::filesystem::create_directories(folder, error);
  if (!bytes) {
    engine::log_error("ScreenCapturer: the screen could not be encoded: " + bytes.error().message);
  } else if (error) {
    engine::log_error("ScreenCapturer: cannot create " + folder.string() + ": " + error.message());
  } else {
    engine::log_info(file);
    const std::string_view contents(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size());
    if (auto written = engine::write_file_durably(file, contents); !written)
      engine::log_error("ScreenCapturer: " + written.error());
  }

  // Failures above are logged without leaving the routine, so these steps still run; an early exit
  // would leave the interface hidden and the flag set.
  if (engine::SceneObject* panel = main.get()) panel->set_active(true);
  if (engine::SceneObject* button = consoleButton_.get()) button->set_active(true);
  IsTakingPickture = false;
  if (engine::SceneObject* canvas = gmCanvas()) canvas->set_active(true);
}

const engine::MethodTable* ScreenCapturer::method_table() const {
  static const engine::MethodTable table = engine::MethodTable{}
                                               .add("OnCapture", &ScreenCapturer::OnCapture)
                                               .add("OnPause", &ScreenCapturer::OnPause)
                                               .add("ShowConsoleC", &ScreenCapturer::ShowConsoleC);
  return &table;
}

}  // namespace Coldfix
