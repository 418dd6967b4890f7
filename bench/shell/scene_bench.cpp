// Per-frame cost of 1,000 vehicles driving their loops of points (CarAnimation with the
// move, the turn towards each point and the endless scale shake), through whole frames of
// the world: the tweens, the leg changes and everything else a frame does. Goal: a frame
// of 1,000 movers in under 1 ms (a sixtieth of the frame budget at 60 Hz).

#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "shell/scene/car_animation.h"

namespace {

constexpr double kFrame = 1.0 / 60;

void BM_PathMoversPerFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::World world;
  for (int i = 0; i < count; ++i) {
    engine::SceneObject& object = world.create_object("Car");
    object.transform().set_position({static_cast<float>(i % 40) * 3, 0, static_cast<float>(i / 40) * 3});
    auto* car = object.add_component<Coldfix::CarAnimation>();
    car->speed = 1 + static_cast<float>(i % 5);
    car->movePoints = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  }
  world.step(kFrame);
  for (auto _ : state) world.step(kFrame);
  state.counters["s_per_mover"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PathMoversPerFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
