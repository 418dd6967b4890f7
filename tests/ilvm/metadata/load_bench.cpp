// Loading speed: parsing and checking a module, then reading it all the way
// the interpreter does. Runs on the compiled fixture and on a generated
// module of a thousand classes.
#include <benchmark/benchmark.h>

#include "ilvm/metadata/module_image.h"
#include "tests/ilvm/metadata/fixture.h"
#include "tests/ilvm/metadata/image_walk.h"

namespace {

void load(benchmark::State& state, const char* name) {
  const std::vector<uint8_t> bytes = ilvm::test::fixture_bytes(name);
  for (auto _ : state) {
    auto image = ilvm::ModuleImage::load(ilvm::Bytes(bytes));
    if (!image) state.SkipWithError(image.error().to_string().c_str());
    benchmark::DoNotOptimize(image);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void load_and_walk(benchmark::State& state, const char* name) {
  const std::vector<uint8_t> bytes = ilvm::test::fixture_bytes(name);
  for (auto _ : state) {
    auto image = ilvm::ModuleImage::load(ilvm::Bytes(bytes));
    if (!image) {
      state.SkipWithError(image.error().to_string().c_str());
      break;
    }
    benchmark::DoNotOptimize(ilvm::test::walk_image(**image));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

BENCHMARK_CAPTURE(load, features, "features.dll");
BENCHMARK_CAPTURE(load, thousand_classes, "many.dll");
BENCHMARK_CAPTURE(load_and_walk, features, "features.dll");
BENCHMARK_CAPTURE(load_and_walk, thousand_classes, "many.dll");

}  // namespace
