// app.h — the process-wide platform that components reach: one running app.
//
//   AppSettings   device facts plus what to attach (renderer, input)
//   App::create   the world, the stored preferences (loaded from the persistent folder)
//                 and the web service (trusted CA file from the device settings)
//   App::current  the live app; components reach their platform through it
//   App::run      the frame loop on the real clock, then the stored preferences saved
//
// One App exists at a time: creating it makes it current, destroying it clears that.
// Tests make one per test, so each starts from its own world on the virtual clock.
#pragma once

#include <memory>
#include <string>

#include "engine/core/frame_loop.h"
#include "engine/core/world.h"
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

struct AppCreated;

// ---- The app ----------------------------------------------------------------------------

class App {
 public:
  // Fails (with a message) when another app is live or the web client cannot start.
  static AppCreated create(AppSettings settings);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The live app; only valid while one exists (has_current tells).
  static App& current();
  static bool has_current();

  // Runs frames until the world asks to quit (a closed window, say) or the time-out; the
  // quit hooks run, then the preferences are saved, so nothing set since the last save is
  // lost. Returns the number of frames run.
  std::uint64_t run(const FrameLoop::Options& options);

  World& world() { return world_; }
  DeviceFacts& facts() { return facts_; }
  Preferences& preferences() { return preferences_; }
  WebService& web() { return *web_; }

 private:
  explicit App(AppSettings settings);

  World world_;
  DeviceFacts facts_;
  Preferences preferences_;
  std::unique_ptr<WebService> web_;
};

struct AppCreated {
  std::unique_ptr<App> app;  // set on success
  std::string error;         // why there is none
};

}  // namespace engine
