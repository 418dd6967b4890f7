// Path search on a 10,000-triangle floor (100 x 55 cells less 10 walls of 50) whose walls
// have alternating gaps, so that the way from one corner to the other winds through all of it.
#include <benchmark/benchmark.h>

#include "engine/navigation/path_search.h"
#include "tests/engine/navigation/grid_mesh.h"

namespace {

// Walls every 10 columns, open at the top or the bottom in turn.
bool wall(int x, int z) {
  if (x % 10 != 5) return false;
  return (x / 10) % 2 == 0 ? z < 50 : z >= 5;
}

const engine::NavMesh& floor_mesh() {
  static const engine::NavMesh mesh = engine_test::build(engine_test::grid_mesh(100, 55, wall));
  return mesh;
}

void BM_PathAcrossWindingFloor(benchmark::State& state) {
  const engine::NavMesh& mesh = floor_mesh();
  std::size_t corners = 0;
  for (auto _ : state) {
    engine::NavPath path = engine::find_path(mesh, {0.5f, 0, 0.5f}, {99.5f, 0, 54.5f});
    corners = path.corners.size();
    benchmark::DoNotOptimize(path);
  }
  state.counters["triangles"] = static_cast<double>(mesh.triangle_count());
  state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_PathAcrossWindingFloor)->Unit(benchmark::kMicrosecond);

void BM_PathShortHop(benchmark::State& state) {
  const engine::NavMesh& mesh = floor_mesh();
  for (auto _ : state) benchmark::DoNotOptimize(engine::find_path(mesh, {20.5f, 0, 20.5f}, {24.5f, 0, 22.5f}));
}
BENCHMARK(BM_PathShortHop)->Unit(benchmark::kMicrosecond);

}  // namespace
