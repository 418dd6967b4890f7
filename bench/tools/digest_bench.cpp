// Hashing speed of shell-publish and shell-publish check: every content file is
// read and digested once per run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/release/digest.h"

namespace {

void BM_Sha1File(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "tools-digest-bench.bin";
  const auto size = static_cast<std::size_t>(state.range(0));
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  for (auto _ : state) {
    auto digest = tools::sha1_file_hex(path);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_Sha1File)->Arg(64 << 10)->Arg(16 << 20);

}  // namespace
