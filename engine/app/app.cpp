#include "engine/app/app.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/gui.h"
#include "engine/ui/input.h"
#include "engine/ui/screen_renderer.h"

namespace engine {
namespace {

App* live_app = nullptr;

}  // namespace

App::App(AppSettings settings)
    : facts_(std::move(settings.facts)),
      preferences_(std::filesystem::path(facts_.persistent_data_path) / kPreferencesFileName) {}

AppCreated App::create(AppSettings settings) {
  if (live_app != nullptr) return {nullptr, "another app is already running in this process"};
  const bool renderer = settings.attach_renderer;
  const bool input = settings.attach_input;
  std::unique_ptr<App> app(new App(std::move(settings)));
  std::error_code ignored;
  std::filesystem::create_directories(app->facts_.persistent_data_path, ignored);
  WebClientSettings web;
  web.trusted_ca_file = app->facts_.setting(kTrustedCaSetting).value_or("");
  auto service = WebService::create(app->world_, std::move(web));
  if (!service.service) return {nullptr, "web client: " + service.error};
  app->web_ = std::move(service.service);
  // A damaged file is logged once by the store itself and the app starts empty.
  static_cast<void>(app->preferences_.load());
  if (renderer) {
    attach_renderer(app->world_);
  } else {
    // Nothing draws the immediate-mode labels of a headless app: drop them every frame.
    app->world_.add_frame_service(FramePhase::gui_end, [] { Gui::clear(); });
  }
  if (input) Input::attach(app->world_);
  live_app = app.get();
  return {std::move(app), {}};
}

std::uint64_t App::run(const FrameLoop::Options& options) {
  const std::uint64_t frames = FrameLoop::run(world_, options);
  const std::optional<std::string> error = preferences_.save();
  if (error) log_error("preferences not saved at quit: " + *error);
  return frames;
}

App::~App() {
  if (live_app == this) live_app = nullptr;
}

App& App::current() { return *live_app; }

bool App::has_current() { return live_app != nullptr; }

}  // namespace engine
