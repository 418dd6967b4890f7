// Cost of the host's calls into a module: an empty instance method through a
// method found once (the component adaptor's every-frame path), the same with
// one float argument, a static call by name with one text argument (the
// call-ins), and making a domain.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ilvm/runtime/domain.h"

namespace {

std::unique_ptr<ilvm::Domain> load_module() {
  std::ifstream in(ILVM_BENCH_MODULE, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto domain = ilvm::Domain::create();
  if (!domain->load(std::move(bytes))) return nullptr;
  return domain;
}

void BM_InstanceMethodFoundOnce(benchmark::State& state) {
  auto domain = load_module();
  uint32_t target = 0;
  if (domain == nullptr || !domain->create_object("Bench.Target", target).ok()) return state.SkipWithError("no module");
  ilvm::Adaptor adaptor(*domain, target);
  const ilvm::Adaptor::Method empty = adaptor.find("Empty", 0);
  for (auto _ : state) benchmark::DoNotOptimize(adaptor.call(empty));
}
BENCHMARK(BM_InstanceMethodFoundOnce);

void BM_InstanceMethodWithFloat(benchmark::State& state) {
  auto domain = load_module();
  uint32_t target = 0;
  if (domain == nullptr || !domain->create_object("Bench.Target", target).ok()) return state.SkipWithError("no module");
  ilvm::Adaptor adaptor(*domain, target);
  const ilvm::Adaptor::Method tick = adaptor.find("Tick", 1);
  const std::vector<ilvm::Value> args{ilvm::Value::of(0.016f)};
  for (auto _ : state) benchmark::DoNotOptimize(adaptor.call(tick, args));
}
BENCHMARK(BM_InstanceMethodWithFloat);

void BM_StaticCallByNameWithText(benchmark::State& state) {
  auto domain = load_module();
  if (domain == nullptr) return state.SkipWithError("no module");
  const std::vector<ilvm::Value> args{ilvm::Value::of("succ")};
  for (auto _ : state) benchmark::DoNotOptimize(domain->invoke_static("Bench.Target", "OnMessage", args));
}
BENCHMARK(BM_StaticCallByNameWithText);

// A fresh domain: the bound library and the library assembly written in C#.
void BM_CreateDomain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ilvm::Domain::create());
}
BENCHMARK(BM_CreateDomain)->Unit(benchmark::kMicrosecond);

}  // namespace
