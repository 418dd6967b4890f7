// Handing one analytics event to the on-disk queue on the frame thread: numbering, its JSON
// line and the hand-off to the writer thread (which appends and fsyncs in batches). Goal:
// under 2 µs per event. The cap keeps memory flat; acknowledging in bulk stands in for uploads.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/device/event_queue.h"

namespace {

void BM_EnqueueEvent(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("event_queue_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  {
    auto opened = engine::EventQueue::open({folder, 100000, 256});
    if (!opened) {
      state.SkipWithError(opened.error().c_str());
      return;
    }
    engine::EventQueue& queue = *opened.value();
    const engine::TrackedEvent event{
        "analytics", "", "level_up", {{"level", "7"}, {"hero", "archer"}, {"gold", "1250"}}};
    std::uint64_t sent = 0;
    for (auto _ : state) {
      queue.enqueue(event);
      if (++sent % 50000 == 0) {
        state.PauseTiming();
        queue.acknowledge(sent);
        state.ResumeTiming();
      }
    }
    state.SetItemsProcessed(state.iterations());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EnqueueEvent);

}  // namespace
