#include "app/launcher_run.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/map_tour.h"
#include "engine/anim/anim_types.h"
#include "engine/app/app.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/device/java_bridge.h"
#include "engine/device/rewarded_video_ads.h"
#include "engine/io/resources.h"
#include "engine/media/audio_clip.h"
#include "engine/media/media_types.h"
#include "engine/navigation/navigation_types.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_target.h"
#include "engine/render/sprite_atlas.h"
#include "engine/scene/scene_types.h"
#include "engine/ui/event_system.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/ui_types.h"
#include "engine/window/display_window.h"
#include "engine/window/window_sound.h"
#include "shell/boot/boot_types.h"
#include "shell/boot/starter.h"
#include "shell/diagnostics/diagnostics_types.h"
#include "shell/hotfix_host/enterpoint_selecter.h"
#include "shell/hotfix_host/il_runtime_enterpoint.h"
#include "shell/sprite_anim/sprite_anim_types.h"
#include "shell/scene/scene_types.h"
#include "shell/ui_kit/ui_kit_types.h"
#include "shell/sdk/event_upload.h"
#include "shell/sdk/google_pay_util.h"
#include "shell/sdk/rewarded_video_panel.h"
#include "shell/updater/version_updater.h"

namespace app {
namespace {

constexpr const char* kBootScene = "boot";
constexpr const char* kMainScene = "main";
// A device setting: the billing message the Java side's stand-in sends one second into the module.
constexpr const char* kDemoBillingSetting = "demo_billing_message";
constexpr std::uint32_t kTourSeed = 20260;

// The selector removes itself within its frame; the interpreter host it adds stays.
bool handed_off(engine::World& world) {
  for (engine::SceneObject* object : world.find_objects_named("MainGameObject"))
    if (object->get_component<Coldfix::EnterpointSelecter>() != nullptr ||
        object->get_component<Coldfix::ILRuntimeEnterpoint>() != nullptr)
      return true;
  return false;
}

// The interpreter host's loading routine has ended: the module's entry call returned.
bool module_entered(engine::World& world) {
  for (engine::SceneObject* object : world.find_objects_named("MainGameObject"))
    if (auto* host = object->get_component<Coldfix::ILRuntimeEnterpoint>(); host != nullptr && host->load_finished())
      return true;
  return false;
}

// What the launcher screen shows, reduced to what makes a new picture worth saving.
std::string screen_state() {
  Coldfix::VersionUpdater* updater = Coldfix::VersionUpdater::Inst.get();
  if (updater == nullptr) return {};
  std::string state = updater->descText ? updater->descText->text() : "";
  if (updater->MessageBox && updater->MessageBox->active_in_hierarchy() && updater->msgBoxDescText)
    state += "\n" + updater->msgBoxDescText->text();
  return state;
}

// Saves a PNG of the drawn frame whenever the screen state changes, and one at the hand-off.
class Screenshots {
 public:
  explicit Screenshots(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void after_frame(engine::World& world) {
    const std::string state = screen_state();
    const bool off = handed_off(world);
    if (state == last_ && off == last_handoff_) return;
    last_ = state;
    last_handoff_ = off;
    if (Coldfix::VersionUpdater::Inst.get() == nullptr) return;
    save(off ? "handoff" : "status");
  }

  void save(const char* label) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d-%s.png", ++count_, label);
    const auto path = folder_ / name;
    if (auto saved = engine::save_png(engine::Screen::frame(), path); !saved) {
      engine::log_error("screenshot not saved: " + saved.error().message);
      return;
    }
    engine::log_info("screenshot " + path.string());
  }

 private:
  std::filesystem::path folder_;
  std::string last_;
  bool last_handoff_ = false;
  int count_ = 0;
};

// Answers the message box's offer (a download in box state 1, an installation in box state 2)
// once it has been shown for `after` seconds of real time, as a player would: with the first
// button when accepting, with the second when declining. An accepted installation ends the
// run, as the system installer would take over on a device.
class OfferAnswer {
 public:
  OfferAnswer(double after, bool accept) : after_(after), accept_(accept) {}

  void after_frame(engine::World& world) {
    Coldfix::VersionUpdater* updater = Coldfix::VersionUpdater::Inst.get();
    const int state = updater != nullptr ? updater->msgBoxStateValue() : 0;
    const bool offering =
        (state == 1 || state == 2) && updater->MessageBox && updater->MessageBox->active_in_hierarchy();
    if (!offering) {
      seen_at_ = -1;
      return;
    }
    const double now = world.time().unscaled_time();
    if (seen_at_ < 0) seen_at_ = now;
    if (now - seen_at_ < after_) return;
    seen_at_ = -1;
    if (!accept_) {
      engine::log_info(state == 1 ? "shell: declining the new-package offer" : "shell: declining the installation");
      updater->OnMsgBoxCancel();
      return;
    }
    engine::log_info(state == 1 ? "shell: accepting the new-package offer" : "shell: accepting the installation");
    const std::size_t calls_before = engine::java_bridge().calls().size();
    updater->OnMsgBoxSure();
    if (state != 2) return;
    const auto& calls = engine::java_bridge().calls();
    for (std::size_t i = calls_before; i < calls.size(); ++i) {
      if (calls[i].what != engine::JavaCall::What::kCallMethod || calls[i].member != "InstallApp") continue;
      const auto* path = calls[i].args.size() == 2 ? std::get_if<std::string>(&calls[i].args[1]) : nullptr;
      engine::log_info("shell: the Java bridge was asked to install " + (path != nullptr ? *path : std::string("?")));
      installed_ = true;
      world.request_quit();
    }
  }

  bool installed() const { return installed_; }

 private:
  double after_;
  bool accept_;
  double seen_at_ = -1;
  bool installed_ = false;
};

}  // namespace

void register_shell_types() {
  engine::register_render_asset_kinds();
  engine::register_sprite_atlas_kind();
  engine::register_anim_asset_kinds();
  engine::register_scene_types();
  engine::register_ui_types();
  engine::register_anim_types();
  engine::register_audio_asset_kind();
  engine::register_media_types();
  engine::register_navigation_types();
  engine::register_physics_types();
  Coldfix::RegisterBootTypes();
  Coldfix::RegisterHotfixHostTypes();
  Coldfix::RegisterUpdaterTypes();
  Coldfix::RegisterSpriteAnimTypes();
  Coldfix::RegisterSceneTypes();
  Coldfix::RegisterUiKitTypes();
  Coldfix::RegisterDiagnosticsTypes();
}

void add_shell_scenes(engine::World& world) {
  world.register_scene(kBootScene,
                       [](engine::World& w) { w.create_object("Starter").add_component<Coldfix::Starter>(); });
  world.register_scene(kMainScene, [](engine::World& w) {
    w.create_object("MainGameObject");
    // The analytics and attribution SDKs' upload, and the billing bridge the Java side answers.
    w.create_object("Analytics").add_component<Coldfix::EventUpload>();
    w.create_object("PayObject").add_component<Coldfix::GooglePayUtil>();
    w.create_object("RewardedVideo").add_component<Coldfix::RewardedVideoPanel>();
    // Turns the pointer and keys of a window into the interface's events.
    w.create_object("EventSystem").add_component<engine::EventSystem>();
  });
}

int run_launcher(const LauncherOptions& options) {
  register_shell_types();
  engine::shared_resources().set_root(options.resources);
  engine::Screen::set_size(options.width, options.height);
  engine::AppSettings settings;
  settings.facts = options.facts;
  settings.attach_renderer = true;
  settings.attach_input = true;
  auto created = engine::App::create(std::move(settings));
  if (!created) {
    std::fprintf(stderr, "shell: %s\n", created.error().c_str());
    return 2;
  }
  const std::unique_ptr<engine::App> app = std::move(created).value();
  engine::World& world = app->world();
  engine::FrameLoop::Options loop{options.seconds, 60};
  // The tour's pictures come out the same on every run: its input is fed per frame.
  loop.steady_steps = options.map_tour;
  std::unique_ptr<engine::DisplayWindow> window;
  if (options.window) {
    auto opened = engine::DisplayWindow::open({"shell", {options.width, options.height}, options.window_scale});
    if (!opened) {
      std::fprintf(stderr, "shell: %s\n", opened.error().message.c_str());
      return 2;
    }
    window = std::move(opened.value());
    if (auto sound = engine::WindowSound::open()) {
      engine::AudioMixer::of(world).add_output(std::move(sound).value());
    } else {
      engine::log_info("shell: " + sound.error().message + "; the app runs silent");
    }
    loop.before_frame = [&] { window->pump(world); };
    loop.after_frame = [&] { window->present(engine::Screen::frame()); };
  }
  add_shell_scenes(world);
  world.load_scene(kMainScene);
  world.load_scene(kBootScene, engine::LoadSceneMode::additive);

  std::unique_ptr<Screenshots> shots;
  if (!options.screenshots.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.screenshots, error);
    if (error) {
      std::fprintf(stderr, "shell: cannot make the screenshot folder %s: %s\n", options.screenshots.c_str(),
                   error.message().c_str());
      return 2;
    }
    shots = std::make_unique<Screenshots>(options.screenshots);
  }
  bool reached = false;
  std::unique_ptr<OfferAnswer> answer;
  if (options.accept_offer_after >= 0) answer = std::make_unique<OfferAnswer>(options.accept_offer_after, true);
  if (options.decline_offer_after >= 0) answer = std::make_unique<OfferAnswer>(options.decline_offer_after, false);
  double entered_at = -1;
  // The Java side's stand-in: a billing message the settings script, sent once the module runs.
  std::optional<std::string> billing_message = app->facts().setting(kDemoBillingSetting);
  world.add_frame_service(engine::FramePhase::frame_start, [&] {
    if (billing_message && entered_at >= 0 && world.time().unscaled_time() - entered_at >= 1) {
      engine::java_bridge().send_message("PayObject", "ReceiveMessage", *billing_message);
      billing_message.reset();
    }
    engine::java_bridge().deliver_messages(world);
  });
  std::unique_ptr<MapTour> tour;
  if (options.map_tour)
    tour = std::make_unique<MapTour>([&](const char* label) {
      if (shots) shots->save(label);
    });
  bool video_shot = false;
  world.add_frame_service(engine::FramePhase::gui_end, [&] {
    if (shots) shots->after_frame(world);
    // One picture of a rewarded video, a second into it.
    if (shots && !video_shot && engine::rewarded_video_ads().playing() &&
        engine::rewarded_video_ads().played_seconds() >= 1) {
      shots->save("video");
      video_shot = true;
    }
    if (answer) answer->after_frame(world);
    if (tour) tour->after_frame(world);
    if (!reached && handed_off(world)) {
      reached = true;
      // The map's random motion (the vehicles' shake) then starts the same on every toured run.
      if (tour) engine::random().init_state(kTourSeed);
      engine::log_info("shell: hand-off reached after " + std::to_string(world.time().unscaled_time()) + " s");
    }
    if (reached && entered_at < 0 && module_entered(world)) entered_at = world.time().unscaled_time();
    if (options.stop_after_handoff && entered_at >= 0 &&
        world.time().unscaled_time() - entered_at >= options.after_handoff_seconds && (!tour || tour->done())) {
      if (shots) shots->save("module");
      world.request_quit();
    }
  });
  app->run(loop);
  if (answer && answer->installed()) return 0;
  if (options.stop_after_handoff && entered_at < 0) {
    engine::log_error(reached ? "shell: stopped before the game module's entry call returned"
                              : "shell: stopped before the hand-off");
    return 1;
  }
  return 0;
}

}  // namespace app
