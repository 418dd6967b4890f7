// app.h — the one platform object: everything a running app's components reach.
//
//   AppSettings   device facts plus what to attach (renderer, input)
//   App::create   the world, the stored preferences (loaded from the persistent folder),
//                 the credential store (read on first use) and the web service (trusted CA
//                 file from the device settings)
//   App::of       the app that runs a world: a component's route to its platform (App::of(*this))
//   App::current  the live app, only for static entry points that have no world (the
//                 system's static settings, paths and utilities, the host API's static
//                 members, the update entries' paths); everything that has a component or
//                 a world reaches its app with App::of
//   App::run      the frame loop on the real clock, then the stored preferences saved
//
// One App exists at a time: creating it makes it current, destroying it clears that. It owns
// the process-wide state of the layers below (screen, input, GUI labels, quality settings,
// Java bridge, type registry, asset loaders, resources, default font, current event system:
// see platform_state.h): its own instance of each starts from the process's and ends with the
// app. Tests make one per test, so each starts from its own world on the virtual clock and a
// clean platform. The logger stays the process's: other threads write to it, and its sinks
// (a log file, a test's capture) belong to the process.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "engine/core/frame_loop.h"
#include "engine/core/platform_state.h"
#include "engine/core/world.h"
#include "engine/device/credential_store.h"
#include "engine/device/device_facts.h"
#include "engine/device/preferences.h"
#include "engine/net/web_service.h"

namespace engine {

// ---- Settings ---------------------------------------------------------------------------

// Name of the device setting that holds the PEM file of trusted CAs.
inline constexpr std::string_view kTrustedCaSetting = "trusted_ca_file";

struct AppSettings {
  DeviceFacts facts;             // what the device reports
  bool attach_renderer = false;  // draw canvases into Screen::frame() every frame
  bool attach_input = false;     // apply fed input at the start of every frame
};

class App;

// The live app, or why none could start.
using AppCreated = base::Result<std::unique_ptr<App>, std::string>;

// ---- The app ----------------------------------------------------------------------------

class App : public WorldHost {
 public:
  // Fails (with a message) when another app is live or the web client cannot start.
  static AppCreated create(AppSettings settings);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The live app; only valid while one exists (has_current tells).
  static App& current();
  static bool has_current();
  // The app that runs `world`, or the component's world. Precondition: App::create made it.
  static App& of(const World& world);
  static App& of(const Component& component) { return of(component.world()); }

  // Runs frames until the world asks to quit (a closed window, say) or the time-out; the
  // quit hooks run, then the preferences are saved, so nothing set since the last save is
  // lost. Returns the number of frames run.
  std::uint64_t run(const FrameLoop::Options& options);

  World& world() { return world_; }
  DeviceFacts& facts() { return facts_; }
  Preferences& preferences() { return preferences_; }
  CredentialStore& credentials() { return credentials_; }
  WebService& web() { return *web_; }

 private:
  explicit App(AppSettings settings);

  // Declared so that the world's teardown (components' on_destroy) still reaches the platform,
  // the device facts, the preferences and the credentials; the web service, which pumps in the
  // world, ends first.
  PlatformStates platform_;
  DeviceFacts facts_;
  Preferences preferences_;
  CredentialStore credentials_;
  World world_;
  std::unique_ptr<WebService> web_;
};

}  // namespace engine
