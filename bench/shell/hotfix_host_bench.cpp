// The interpreter host's call paths, each beside the reflection host's on mono in the same run:
//   every-frame hook   one frame forwarding OnFrame to 1,000 module components
//                      (the counter is the time per component per frame)
//   entry callbacks    one frame of 1,000 skeletal players whose looping entries each end a
//                      loop: the module's complete callback gets its TrackEntry object
//                      (the counter is the time per callback, the player's update included)
//   call-in            one CallILMethod_P1 into an empty module method; under mono the same
//                      static method through mono_runtime_invoke, and the reflection host's
//                      CallRefMethod_P1 (a fresh instance per call)
//   load and Run       reading, loading and registering the sample game module and its
//                      entry call, on a fresh object each time; mono keeps an assembly once
//                      loaded, so its side is measured once: the first load, its compilation
//                      and the entry call
// Run: build-x/bench/shell/shell_hotfix_host_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/skeleton_player.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "shell/hotfix_host/enterpoint_selecter.h"
#include "shell/hotfix_host/il_runtime_enterpoint.h"
#include "shell/hotfix_host/mono_runtime.h"
#include "shell/hotfix_host/ref_assembly_enterpoint.h"
#include "tests/tools/test_support.h"

namespace {

using Coldfix::ILRuntimeEnterpoint;
using Coldfix::RefAssemblyEnterpoint;

constexpr int kComponents = 1000;

// An app on the virtual clock whose persistent folder holds `module` as hotfix.dll.
class HostBench {
 public:
  explicit HostBench(const std::string& module) {
    tools::test::write_file(temp_.path() / "hotfix.dll", tools::test::read_file(module));
    engine::AppSettings settings;
    settings.facts.persistent_data_path = temp_.path().string();
    if (auto created = engine::App::create(std::move(settings))) app_ = std::move(created).value();
  }
  ~HostBench() { app_.reset(); }

  engine::World& world() { return app_->world(); }

  // A new "MainGameObject" with the host, run until its entry call returned.
  template <class Host = ILRuntimeEnterpoint>
  engine::SceneObject& start() {
    engine::SceneObject& object = world().create_object("MainGameObject");
    auto* host = object.add_component<Host>();
    for (int i = 0; i < 100 && !host->load_finished(); ++i) world().step(1.0 / 60);
    return object;
  }

 private:
  tools::test::TempDir temp_;
  std::unique_ptr<engine::App> app_;
};

// Keeps the module's info lines out of the output.
struct QuietLog {
  QuietLog() : sink(std::make_shared<engine::CaptureSink>()), scoped(sink) {}
  std::shared_ptr<engine::CaptureSink> sink;
  engine::ScopedLogSink scoped;
};

void BM_EveryFrameHookTo1000ModuleComponents(benchmark::State& state) {
  QuietLog quiet;
  HostBench bench(BENCH_MODULE);
  bench.start();
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.Bench", "AddTickers", std::to_string(kComponents));
  bench.world().step(1.0 / 60);  // their first frames
  for (auto _ : state) bench.world().step(1.0 / 60);
  state.counters["per_component"] =
      benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EveryFrameHookTo1000ModuleComponents);

void BM_TrackEntryCallbacksOf1000Players(benchmark::State& state) {
  QuietLog quiet;
  HostBench bench(BENCH_MODULE);
  bench.start();
  // Loops as long as a frame, in exact binary steps: one complete per entry per frame.
  constexpr double kFrame = 1.0 / 16;
  auto skeleton = engine::read_skeleton_animations(R"({"animations": [{"name": "beat", "duration": 0.0625}]})", "beat");
  for (int i = 0; i < kComponents; ++i) {
    auto* player = bench.world().create_object("Skeleton" + std::to_string(i)).add_component<engine::SkeletonPlayer>();
    player->skeleton = skeleton.value();
  }
  ILRuntimeEnterpoint::CallILMethod_P1("Hotfix.Bench", "WatchEntries", std::to_string(kComponents));
  bench.world().step(kFrame);
  for (auto _ : state) bench.world().step(kFrame);
  // 1 when every entry called the module once per frame.
  const auto completes = ILRuntimeEnterpoint::current_domain()->domain().get_static_field("Hotfix.Bench", "completes");
  state.counters["callbacks_per_entry_frame"] = static_cast<double>(completes ? completes->integer : 0) / kComponents /
                                                static_cast<double>(state.iterations() + 1);
  state.counters["per_callback"] =
      benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrackEntryCallbacksOf1000Players);

void BM_Mono_EveryFrameHookTo1000ModuleComponents(benchmark::State& state) {
  QuietLog quiet;
  HostBench bench(BENCH_MODULE);
  bench.start<RefAssemblyEnterpoint>();
  RefAssemblyEnterpoint::CallRefMethod_P1("Hotfix.ReflectedBench", "AddTickers", std::to_string(kComponents));
  bench.world().step(1.0 / 60);
  for (auto _ : state) bench.world().step(1.0 / 60);
  state.counters["per_component"] =
      benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mono_EveryFrameHookTo1000ModuleComponents);

void BM_CallInToAnEmptyModuleMethod(benchmark::State& state) {
  QuietLog quiet;
  HostBench bench(BENCH_MODULE);
  bench.start();
  const std::string type = "Hotfix.Bench", method = "Empty", text = "x";
  for (auto _ : state) ILRuntimeEnterpoint::CallILMethod_P1(type, method, text);
}
BENCHMARK(BM_CallInToAnEmptyModuleMethod);

void BM_Mono_InvokeOfAnEmptyModuleMethod(benchmark::State& state) {
  QuietLog quiet;
  HostBench bench(BENCH_MODULE);
  bench.start<RefAssemblyEnterpoint>();
  Coldfix::MonoRuntime* mono = Coldfix::MonoRuntime::current();
  MonoClass* klass = mono->find_class(RefAssemblyEnterpoint::loaded_assembly(), "Hotfix.Bench");
  for (auto _ : state) mono->invoke(klass, "Empty", nullptr, {mono->text("x")}, "Hotfix.Bench.Empty");
}
BENCHMARK(BM_Mono_InvokeOfAnEmptyModuleMethod);

void BM_Mono_CallRefMethodP1(benchmark::State& state) {
  QuietLog quiet;
  HostBench bench(BENCH_MODULE);
  bench.start<RefAssemblyEnterpoint>();
  const std::string type = "Hotfix.ReflectedBench", method = "Empty", text = "x";
  for (auto _ : state) RefAssemblyEnterpoint::CallRefMethod_P1(type, method, text);
}
BENCHMARK(BM_Mono_CallRefMethodP1);

void BM_LoadAndRunTheSampleModule(benchmark::State& state) {
  QuietLog quiet;
  HostBench bench(SAMPLE_MODULE);
  for (auto _ : state) {
    engine::SceneObject& object = bench.start();
    state.PauseTiming();
    bench.world().destroy(object);
    bench.world().step(1.0 / 60);
    quiet.sink->clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAndRunTheSampleModule)->Unit(benchmark::kMillisecond);

void BM_Mono_LoadAndRunTheSampleModule(benchmark::State& state) {
  QuietLog quiet;
  HostBench bench(SAMPLE_MODULE);
  for (auto _ : state) {
    engine::SceneObject& object = bench.start<RefAssemblyEnterpoint>();
    state.PauseTiming();
    bench.world().destroy(object);
    bench.world().step(1.0 / 60);
    quiet.sink->clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Mono_LoadAndRunTheSampleModule)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
