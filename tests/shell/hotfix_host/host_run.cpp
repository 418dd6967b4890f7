/*
 * Builds an App around a temporary folder and drives the interpreter host in it frame by frame. A
 * test puts hotfix.dll in place first, then start() steps until loading ends. After that check()
 * calls into the module's Hotfix.Checks and reads back the text left in its Result field, while
 * lines() and module_lines() return copies of the captured log.
 */
#include "tests/shell/hotfix_host/host_run.h"

#include <gtest/gtest.h>

#include "engine/anim/anim_types.h"
#include "engine/render/render_assets.h"
#include "engine/scene/scene_types.h"
#include "engine/ui/event_system.h"
#include "shell/hotfix_host/enterpoint_selecter.h"
#include "shell/hotfix_host/ref_assembly_enterpoint.h"
#include "shell/scene/scene_types.h"
#include "shell/sprite_anim/sprite_anim_types.h"

namespace Coldfix::test {

std::filesystem::path module_path(const std::string& name) { return std::filesystem::path(HOTFIX_HOST_MODULES) / name; }

std::string module_bytes(const std::string& name) { return tools::test::read_file(module_path(name)); }

HostRun::HostRun(bool interface) : log_(std::make_shared<engine::CaptureSink>()) {
  // In place before the App is created, so that lines logged during creation are captured too.
  scoped_ = std::make_unique<engine::ScopedLogSink>(log_);
  engine::AppSettings settings;
  settings.facts.persistent_data_path = temp_.path().string();
  settings.attach_renderer = interface;
  settings.attach_input = interface;
  auto created = engine::App::create(std::move(settings));
  EXPECT_TRUE(created) << created.error();
  if (created) app_ = std::move(created).value();
  main_ = &world().create_object("MainGameObject");
}

HostRun::~HostRun() {
  // The App goes before the sink is taken down, so what it logs while closing is still captured.
  app_.reset();
  scoped_.reset();
}

void HostRun::install(const std::string& bytes) { tools::test::write_file(temp_.path() / "hotfix.dll", bytes); }

void HostRun::install_demo_map() {
  engine::register_render_asset_kinds();
  engine::register_anim_asset_kinds();
  engine::register_scene_types();
  engine::register_anim_types();
  RegisterSceneTypes();
  RegisterSpriteAnimTypes();
  // The map's camera controller asks the event system whether the pointer is over the interface.
  if (world().find("EventSystem") == nullptr) world().create_object("EventSystem").add_component<engine::EventSystem>();
  tools::test::write_file(temp_.path() / "map_demo.ab", tools::test::read_file(DEMO_MAP_BUNDLE));
}

// Only the selector is added here; the host is looked up again after each step until it is present
// and finished. At 1/30 s a frame, 300 frames are ten virtual seconds. After that the test fails
// and the last lookup, which may be null, is returned.
ILRuntimeEnterpoint* HostRun::start() {
  main_->add_component<EnterpointSelecter>();
  ILRuntimeEnterpoint* host = nullptr;
  for (int frame = 0; frame < 300; ++frame) {
    step();
    host = main_->get_component<ILRuntimeEnterpoint>();
    if (host != nullptr && host->load_finished()) return host;
  }
  ADD_FAILURE() << "the host's loading routine did not end";
  return host;
}

void HostRun::start_reflection() {
  auto* host = main_->add_component<RefAssemblyEnterpoint>();
  for (int frame = 0; frame < 300 && !host->load_finished(); ++frame) step();
  EXPECT_TRUE(host->load_finished()) << "the reflection host's loading routine did not end";
}

void HostRun::step(int frames, double dt) {
  for (int i = 0; i < frames; ++i) world().step(dt);
}

// An empty argument selects a call without parameters, so a one-parameter method cannot be given
// an empty text this way. Result is read whether or not the call reached anything, so a missed
// call returns the text an earlier one left.
std::string HostRun::check(const std::string& method, const std::string& argument) {
  if (argument.empty()) {
    auto domain = ILRuntimeEnterpoint::current_domain();
    if (domain) static_cast<void>(domain->domain().invoke_static("Hotfix.Checks", method, {}));
  } else {
    ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.Checks", method, argument);
  }
  return module_text("Hotfix.Checks", "Result");
}

std::string HostRun::module_text(const std::string& type, const std::string& field) {
  auto domain = ILRuntimeEnterpoint::current_domain();
  if (!domain) return "(no domain)";
  auto value = domain->domain().get_static_field(type, field);
  return value ? value->text : "(no field)";
}

std::vector<std::string> HostRun::lines() const {
  std::vector<std::string> out;
  for (const auto& line : log_->lines()) out.push_back(std::string(engine::to_string(line.level)) + ": " + line.text);
  return out;
}

std::vector<std::string> HostRun::module_lines() const {
  std::vector<std::string> out;
  for (const auto& line : log_->lines()) {
    // A line counts as the host's own when its first line is the path line, a banner or nothing
    // but number characters. A module line such as "42", or an empty one, is therefore dropped as
    // well.
    if (line.level != engine::LogLevel::info) continue;
    const std::string first = line.text.substr(0, line.text.find('\n'));
    const bool host_line = first.starts_with("hotfixptah=") || first.starts_with("=====") ||
                           first.find_first_not_of("0123456789.E-") == std::string::npos;
    if (!host_line) out.push_back(first);
  }
  return out;
}

}  // namespace Coldfix::test
