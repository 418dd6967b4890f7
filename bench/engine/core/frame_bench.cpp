// One frame over many components with an every-frame hook, and routine churn.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

struct Ticker : engine::Component {
  std::uint64_t ticks = 0;
  void on_frame() override { ++ticks; }
};

struct Idle : engine::Component {};

// ns per component per frame: items processed = components * frames.
void BM_FrameOverComponents(benchmark::State& state) {
  engine::World world;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::SceneObject& object = world.create_object("ticker");
    object.add_component<Ticker>();
    object.add_component<Idle>();  // does not override: must cost nothing per frame
  }
  world.step(0.016);
  for (auto _ : state) world.step(0.016);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameOverComponents)->Arg(10'000);

engine::Routine short_routine() { co_await engine::NextFrame{}; }

// 100,000 routines started, resumed once and finished.
void BM_RoutinesStartAndFinish(benchmark::State& state) {
  engine::World world;
  auto* owner = world.create_object("owner").add_component<Idle>();
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) owner->start_routine(short_routine());
    world.step(0.016);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RoutinesStartAndFinish)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
