// host_run.h — the interpreter host in a test: an App on the virtual clock with its own
// persistent folder, "MainGameObject", a module compiled for the test as hotfix.dll, and
// the captured log; with `interface`, the renderer and the scriptable input are attached;
// the demo map's bundle on request.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "shell/hotfix_host/il_runtime_enterpoint.h"
#include "tests/tools/test_support.h"

namespace Coldfix::test {

// A module of the test build ("contract.dll").
std::filesystem::path module_path(const std::string& name);
std::string module_bytes(const std::string& name);

class HostRun {
 public:
  explicit HostRun(bool interface = false);
  ~HostRun();

  engine::World& world() { return app_->world(); }
  engine::SceneObject& main() { return *main_; }
  engine::CaptureSink& log() { return *log_; }
  const std::filesystem::path& persistent() const { return temp_.path(); }

  // Puts the bytes where the host reads hotfix.dll.
  void install(const std::string& bytes);
  // Puts the demo map's bundle where the demo module loads it, registers what it holds and
  // adds the event system its camera controller asks.
  void install_demo_map();
  // Adds the entry-point selector and runs frames until the host's loading routine ends.
  ILRuntimeEnterpoint* start();
  // The same with the reflection host on "MainGameObject" instead.
  void start_reflection();
  void step(int frames = 1, double dt = 1.0 / 30);

  // Calls Hotfix.Checks.<method> through the host's call-ins and returns Checks.Result.
  std::string check(const std::string& method, const std::string& argument = {});
  // A static text field of a module class.
  std::string module_text(const std::string& type, const std::string& field);
  // Lines of the log, in order, as "level: text".
  std::vector<std::string> lines() const;
  // The first line of each information line the module wrote (its call stack left out).
  std::vector<std::string> module_lines() const;

 private:
  tools::test::TempDir temp_;
  std::shared_ptr<engine::CaptureSink> log_;
  std::unique_ptr<engine::ScopedLogSink> scoped_;
  std::unique_ptr<engine::App> app_;
  engine::SceneObject* main_ = nullptr;
};

}  // namespace Coldfix::test
