/*
 * Sets up the folders an app install needs and then drives one launcher run against them on the
 * app's virtual clock. A test fills a content folder, publishes it, writes the config and
 * constructs a ShellRun, whose start() loads the scenes before frames are stepped. The step loop
 * samples the launcher's status line after a frame, and the history queries read those samples.
 * Log lines go to a sink installed before the app exists, from which banner titles are picked out
 * later.
 */
#include "tests/shell/support/shell_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/io/resources.h"
#include "engine/render/render_assets.h"
#include "engine/ui/ui_types.h"
#include "shell/boot/boot_types.h"
#include "shell/boot/starter.h"
#include "shell/hotfix_host/enterpoint_selecter.h"
#include "shell/updater/process_statics.h"
#include "shell/updater/version_updater.h"
#include "tools/publish/content.h"
#include "tools/publish/publish.h"

namespace shell_test {

// The initialisers follow the declaration order of the members, so temp exists before root reads
// its path. The remaining folders are left as bare paths here; write_config needs resources to be
// present.
ShellFolders::ShellFolders()
    : root(temp.path()),
      persistent(root / "persistent"),
      package(root / "package"),
      resources(root / "resources"),
      release(root / "release") {
  std::filesystem::create_directories(resources);
}

void write_content(const std::filesystem::path& folder,
                   const std::vector<std::pair<std::string, std::string>>& bundles) {
  const std::filesystem::path launcher = std::filesystem::path(SHELL_EXAMPLES_DIR) / "content" / "launcher";
  std::filesystem::create_directories(folder / "launcher");
  // The listing is not recursive and copy_file takes regular files, so the example folder has to
  // stay flat. Overwriting lets a test call this again on the same folder.
  for (const auto& entry : std::filesystem::directory_iterator(launcher))
    std::filesystem::copy_file(entry.path(), folder / "launcher" / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  write_file(folder / "hotfix.dll", "MZ module bytes");
  write_file(folder / "hotfix.pdb", "symbols");
  for (const auto& [name, bytes] : bundles) write_file(folder / name, bytes);
}

void publish(const std::filesystem::path& content, const std::filesystem::path& package,
             const std::filesystem::path& release_root) {
  const auto scanned = tools::scan_content(content);
  // ASSERT_TRUE returns from this function, not from the calling test, so the caller carries on
  // after a recorded fatal failure.
  ASSERT_TRUE(scanned) << scanned.error();
  tools::PublishSettings settings{"falcon0704", "release", "def", 12};
  tools::PublishTargets targets;
  if (!package.empty()) targets.package = package;
  if (!release_root.empty()) targets.release_root = release_root;
  const auto report = tools::publish(scanned.value(), settings, targets, [](std::string_view) {});
  ASSERT_TRUE(report) << report.error();
}

void write_config(const std::filesystem::path& resources, int port) {
  write_file(resources / "cfg.asset", R"({"type": "AppConfig", "fields": {"ips": ["https://127.0.0.1:)" +
                                          std::to_string(port) + R"("], "selectedIP": 0, "isNeedConnectServer": )" +
                                          (port > 0 ? "true" : "false") + "}}");
}

std::filesystem::path test_ca_file() { return std::filesystem::path(TOOLS_TEST_CERT_DIR) / "ca.pem"; }

ShellRun::ShellRun(const ShellFolders& folders, engine::SystemLanguage language, bool trust_test_ca)
    : log_(std::make_shared<engine::CaptureSink>()), sink_(std::make_unique<engine::ScopedLogSink>(log_)) {
  // Assets and prefabs name their types as strings, so the types are registered before the app is
  // created or a scene is loaded.
  engine::register_render_asset_kinds();
  engine::register_ui_types();
  Coldfix::RegisterBootTypes();
  Coldfix::RegisterHotfixHostTypes();
  Coldfix::RegisterUpdaterTypes();
  // Each run is a new process as far as the shell's statics go; the app brings its own
  // platform (Java bridge, screen, input, ...).
  Coldfix::ResetProcessStatics();
  engine::shared_resources().set_root(folders.resources);

  engine::AppSettings settings;
  settings.facts.persistent_data_path = folders.persistent.string();
  settings.facts.streaming_assets_path = folders.package.string();
  settings.facts.app_version = "12";
  settings.facts.platform = engine::Platform::kAndroid;
  settings.facts.language = language;
  if (trust_test_ca) settings.facts.settings["trusted_ca_file"] = test_ca_file().string();
  auto created = engine::App::create(std::move(settings));
  if (!created) {
    // ASSERT macros cannot be used in a constructor. The failure is recorded and app_ stays null,
    // while app(), world() and facts() require it to be set.
    ADD_FAILURE() << created.error();
    return;
  }
  app_ = std::move(created).value();
}

ShellRun::~ShellRun() {
  // The app goes first so that lines logged during its shutdown still reach the sink.
  app_.reset();
  sink_.reset();
}

void ShellRun::start() {
  world().register_scene("main", [](engine::World& w) { w.create_object("MainGameObject"); });
  world().register_scene("boot",
                         [](engine::World& w) { w.create_object("Starter").add_component<Coldfix::Starter>(); });
  world().load_scene("main");
  // Additive loading keeps MainGameObject alive beside the Starter; handed_off() later looks for
  // the selecter on that object.
  world().load_scene("boot", engine::LoadSceneMode::additive);
}

bool ShellRun::step_until(const std::function<bool()>& done, double max_seconds, double dt) {
  // The defaults give 60 / 0.05 = 1200 frames. The cast truncates, so a max_seconds shorter than
  // dt runs no frame and just tests done().
  const auto frames = static_cast<int>(max_seconds / dt);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    world().step(dt);
    record_status();
    // Real time for the server and the transfers to move on.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

void ShellRun::step_for(double seconds, double dt) {
  step_until([] { return false; }, seconds, dt);
}

bool ShellRun::handed_off() {
  for (engine::SceneObject* object : world().find_objects_named("MainGameObject"))
    if (object->get_component<Coldfix::EnterpointSelecter>() != nullptr) return true;
  return false;
}

std::string ShellRun::status() {
  auto* updater = Coldfix::VersionUpdater::Inst.get();
  return updater != nullptr && updater->descText ? updater->descText->text() : "";
}

bool ShellRun::shows(int text_id) {
  return Coldfix::VersionUpdater::Inst.get() != nullptr && status() == text(text_id);
}

void ShellRun::record_status() {
  const std::string now = status();
  // Compares with the last entry alone: A, A, B, A is stored as A, B, A. A text replaced within a
  // single step leaves no trace.
  if (statuses_.empty() || statuses_.back() != now) statuses_.push_back(now);
}

bool ShellRun::saw_status(const std::string& text) const {
  return std::find(statuses_.begin(), statuses_.end(), text) != statuses_.end();
}

std::vector<std::string> ShellRun::banners() const {
  const std::string bar(25, '=');
  std::vector<std::string> titles;
  for (const auto& line : log_->lines()) {
    // The strict comparison demands a title: 50 bars alone are skipped, while 25 bars, "Boot" and
    // 25 bars make 54 characters and yield "Boot".
    if (line.text.size() > 2 * bar.size() && line.text.starts_with(bar) && line.text.ends_with(bar))
      titles.push_back(line.text.substr(bar.size(), line.text.size() - 2 * bar.size()));
  }
  return titles;
}

std::string ShellRun::text(int id) const {
  auto* updater = Coldfix::VersionUpdater::Inst.get();
  return updater != nullptr ? updater->GetLanString(id) : "(no update controller yet: text " + std::to_string(id) + ")";
}

}  // namespace shell_test
