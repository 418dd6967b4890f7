// SDK events from the app's queue to shell-server's collector over TLS on loopback: 5,000
// events in batches of 200 (the component's default), each batch one POST, stored and fsync'd
// by the collector before its answer. Frames run back to back, so the figure is the upload's
// own pace, not the frame rate's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include "engine/app/app.h"
#include "engine/core/scene_object.h"
#include "shell/sdk/event_upload.h"
#include "tests/tools/test_support.h"

namespace {

void BM_UploadEvents(benchmark::State& state) {
  constexpr int kEvents = 5000;
  for (auto _ : state) {
    state.PauseTiming();
    tools::test::TempDir temp;
    std::filesystem::create_directories(temp.path() / "release");
    tools::test::RunningServer server(temp.path() / "release",
                                      "access_key = k\nserver_version = 1.0\npackage_size_mb = 1\n", false, {}, {},
                                      temp.path() / "events.jsonl");
    engine::AppSettings settings;
    settings.facts.persistent_data_path = (temp.path() / "data").string();
    settings.facts.settings["trusted_ca_file"] = (tools::test::cert_dir() / "ca.pem").string();
    settings.facts.settings["event_collector_url"] = "https://127.0.0.1:" + std::to_string(server.port()) + "/collect";
    auto app = std::move(engine::App::create(std::move(settings)).value());
    auto* upload = app->world().create_object("Analytics").add_component<Coldfix::EventUpload>();
    for (int i = 0; i < kEvents; ++i)
      engine::event_sdks().analytics().track("", "event", {{"i", std::to_string(i)}, {"hero", "archer"}});
    state.ResumeTiming();
    while (upload->queue()->size() > 0) app->world().step(0.001);
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_UploadEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
