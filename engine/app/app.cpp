/*
 * Creates the process's single App, runs its frame loop and saves the preferences afterwards.
 * create() prepares the folder, web client, stored data and frame services in turn, and publishes
 * the app through live_app only once all that has succeeded. Code with a world finds its app
 * through the host pointer set in the constructor instead.
 */
#include "engine/app/app.h"

#include <cassert>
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
      preferences_(std::filesystem::path(facts_.persistent_data_path) / kPreferencesFileName),
      credentials_(facts_.persistent_data_path) {
  world_.set_host(this);
}

AppCreated App::create(AppSettings settings) {
  if (live_app != nullptr) return std::string("another app is already running in this process");
  // Both flags are copied out first because settings is moved from two lines below.
  const bool renderer = settings.attach_renderer;
  const bool input = settings.attach_input;
  std::unique_ptr<App> app(new App(std::move(settings)));
  std::error_code ignored;
  std::filesystem::create_directories(app->facts_.persistent_data_path, ignored);
  WebClientSettings web;
  web.trusted_ca_file = app->facts_.setting(kTrustedCaSetting).value_or("");
  auto service = WebService::create(app->world_, std::move(web));
  if (!service) return "web client: " + service.error();
  app->web_ = std::move(service).value();
  // A damaged file is logged once by the store itself and the app starts empty.
  app->preferences_.remove_save_leftovers();
  app->credentials_.remove_write_leftovers();
  static_cast<void>(app->preferences_.load());
  if (renderer) {
    attach_renderer(app->world_);
  } else {
    // Nothing draws the immediate-mode labels of a headless app: drop them every frame.
    app->world_.add_frame_service(FramePhase::gui_end, [] { Gui::clear(); });
  }
  if (input) Input::attach(app->world_);
  // Set last, so an early return for a failed web client leaves live_app null and create() can be
  // tried again.
  live_app = app.get();
  return app;
}

std::uint64_t App::run(const FrameLoop::Options& options) {
  const std::uint64_t frames = FrameLoop::run(world_, options);
  // A failed save is only logged; the caller still gets its frame count.
  if (const WriteResult saved = preferences_.save(); !saved)
    log_error("preferences not saved at quit: " + saved.error());
  return frames;
}

App::~App() {
  if (live_app == this) live_app = nullptr;
}

// Dereferences without a check, so call has_current() first when no app may exist.
App& App::current() { return *live_app; }

App& App::of(const World& world) {
  // The type check exists only in builds with asserts; elsewhere the cast relies on the host being
  // an App.
  assert(dynamic_cast<App*>(world.host()) != nullptr && "the world is not run by an app");
  return static_cast<App&>(*world.host());
}

bool App::has_current() { return live_app != nullptr; }

}  // namespace engine
