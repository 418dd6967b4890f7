#include "app/launcher_run.h"

#include <cstdio>
#include <memory>

#include "engine/app/app.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/media/audio_clip.h"
#include "engine/media/media_types.h"
#include "engine/navigation/navigation_types.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_target.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/ui_types.h"
#include "shell/boot/boot_types.h"
#include "shell/boot/starter.h"
#include "shell/hotfix_host/enterpoint_selecter.h"
#include "shell/updater/version_updater.h"

namespace app {
namespace {

constexpr const char* kBootScene = "boot";
constexpr const char* kMainScene = "main";

bool handed_off(engine::World& world) {
  for (engine::SceneObject* object : world.find_objects_named("MainGameObject"))
    if (object->get_component<Coldfix::EnterpointSelecter>() != nullptr) return true;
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
    char name[32];
    std::snprintf(name, sizeof name, "%02d-%s.png", ++count_, off ? "handoff" : "status");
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

// Presses the message box's second button once a download offer has been shown for `after`
// seconds of real time, as a player who keeps the installed version would.
void decline_offer(engine::World& world, double after, double& seen_at) {
  Coldfix::VersionUpdater* updater = Coldfix::VersionUpdater::Inst.get();
  const bool offering = updater != nullptr && updater->msgBoxStateValue() == 1 && updater->MessageBox &&
                        updater->MessageBox->active_in_hierarchy();
  if (!offering) {
    seen_at = -1;
    return;
  }
  const double now = world.time().unscaled_time();
  if (seen_at < 0) seen_at = now;
  if (now - seen_at < after) return;
  engine::log_info("shell: declining the new-package offer");
  updater->OnMsgBoxCancel();
  seen_at = -1;
}

}  // namespace

void register_shell_types() {
  engine::register_render_asset_kinds();
  engine::register_ui_types();
  engine::register_audio_asset_kind();
  engine::register_media_types();
  engine::register_navigation_types();
  engine::register_physics_types();
  Coldfix::RegisterBootTypes();
  Coldfix::RegisterHotfixHostTypes();
  Coldfix::RegisterUpdaterTypes();
}

void add_shell_scenes(engine::World& world) {
  world.register_scene(kBootScene, [](engine::World& w) {
    w.create_object("Starter").add_component<Coldfix::Starter>();
  });
  world.register_scene(kMainScene, [](engine::World& w) { w.create_object("MainGameObject"); });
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
  if (!created.app) {
    std::fprintf(stderr, "shell: %s\n", created.error.c_str());
    return 2;
  }
  engine::World& world = created.app->world();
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
  double offer_seen_at = -1;
  world.add_frame_service(engine::FramePhase::gui_end, [&] {
    if (shots) shots->after_frame(world);
    if (options.decline_offer_after >= 0) decline_offer(world, options.decline_offer_after, offer_seen_at);
    if (!reached && handed_off(world)) {
      reached = true;
      engine::log_info("shell: hand-off reached after " + std::to_string(world.time().unscaled_time()) + " s");
      if (options.stop_after_handoff) world.request_quit();
    }
  });
  engine::FrameLoop::run(world, {options.seconds, 60});
  if (options.stop_after_handoff && !reached) {
    engine::log_error("shell: stopped before the hand-off");
    return 1;
  }
  return 0;
}

}  // namespace app
