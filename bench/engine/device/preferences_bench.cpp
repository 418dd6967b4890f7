// Saving the stored preferences with 1,000 keys: encode, write, fsync and rename.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/device/preferences.h"

namespace {

// Fills the preferences with integers, floats and strings in turn (334, 333 and 333 of them), then
// times save() alone. The process id in the folder name keeps simultaneous runs apart. A failed
// save marks the benchmark as skipped and leaves the loop, so the folder is still removed at the
// end.
void BM_SavePreferences1000Keys(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("prefs_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  engine::Preferences prefs(folder / "prefs.bin");
  for (int k = 0; k < 1000; ++k) {
    const std::string key = "key_" + std::to_string(k);
    switch (k % 3) {
      case 0:
        prefs.set_int(key, k);
        break;
      case 1:
        prefs.set_float(key, static_cast<float>(k) * 0.5F);
        break;
      default:
        prefs.set_string(key, "value of " + key);
        break;
    }
  }
  for (auto _ : state) {
    if (const auto saved = prefs.save(); !saved) {
      state.SkipWithError(saved.error().c_str());
      break;
    }
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SavePreferences1000Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
