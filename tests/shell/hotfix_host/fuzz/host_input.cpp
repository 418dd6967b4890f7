/*
 * Writes the input as hotfix.dll and steps frames until a newly added host finishes loading or 200
 * frames have passed. One App, built on the first call, serves every later call in the process;
 * each call creates its own object and destroys it before returning. The result is false when the
 * App could not be created or the load did not end in time.
 */
#include "tests/shell/hotfix_host/fuzz/host_input.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "shell/hotfix_host/il_runtime_enterpoint.h"

namespace Coldfix::test {
namespace {

// One app for every input: its persistent folder under the temp folder, its log kept.
struct FuzzApp {
  FuzzApp() : log(std::make_shared<engine::CaptureSink>()), scoped(log) {
    folder = std::filesystem::temp_directory_path() / ("hotfix-host-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    engine::AppSettings settings;
    settings.facts.persistent_data_path = folder.string();
    if (auto created = engine::App::create(std::move(settings))) app = std::move(created).value();
  }
  ~FuzzApp() {
    app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  std::shared_ptr<engine::CaptureSink> log;
  engine::ScopedLogSink scoped;
  std::unique_ptr<engine::App> app;
};

}  // namespace

bool run_host_input(const std::uint8_t* data, std::size_t size) {
  static FuzzApp fuzz;
  if (!fuzz.app) return false;
  {
    // The block closes the stream, so the bytes are written out before the host reads them; trunc
    // drops the tail of a longer earlier input.
    std::ofstream out(fuzz.folder / "hotfix.dll", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::World& world = fuzz.app->world();
  engine::SceneObject& object = world.create_object("MainGameObject");
  auto* host = object.add_component<ILRuntimeEnterpoint>();
  bool ended = false;
  for (int frame = 0; frame < 200 && !ended; ++frame) {
    world.step(1.0 / 30);
    ended = host->load_finished();
  }
  for (int frame = 0; frame < 3; ++frame) world.step(1.0 / 30);
  world.destroy(object);
  world.step(1.0 / 30);
  // The sink lives as long as the process, so its lines would otherwise pile up from input to
  // input.
  fuzz.log->clear();
  return ended;
}

}  // namespace Coldfix::test
