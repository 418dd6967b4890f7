// Cost of the number text calls interpreted programs make most: ToString of ints and
// doubles, a formatted double, Parse, and a String.Format with three items.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "ilvm/text/composite_format.h"
#include "ilvm/text/number_format.h"
#include "ilvm/text/number_parse.h"

namespace {

using namespace ilvm::text;

void BM_Int32ToString(benchmark::State& state) {
  std::int64_t value = 123456;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_signed(value++, IntegerWidth::k32, u""));
  }
}
BENCHMARK(BM_Int32ToString);

void BM_DoubleToString(benchmark::State& state, const char16_t* format) {
  double value = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_double(value, format));
    value += 1.37;
  }
}
BENCHMARK_CAPTURE(BM_DoubleToString, plain, u"");
BENCHMARK_CAPTURE(BM_DoubleToString, fixed2, u"F2");

void BM_DoubleParse(benchmark::State& state) {
  const std::u16string text = u" -1234.5678e-3 ";
  for (auto _ : state) benchmark::DoNotOptimize(parse_double(text));
}
BENCHMARK(BM_DoubleParse);

void BM_Int32Parse(benchmark::State& state) {
  const std::u16string text = u"-2147483648";
  for (auto _ : state) benchmark::DoNotOptimize(parse_signed(text, IntegerWidth::k32));
}
BENCHMARK(BM_Int32Parse);

void BM_CompositeFormat(benchmark::State& state) {
  const ItemRenderer render = [](std::size_t index, std::u16string_view format) -> TextResult<std::u16string> {
    if (index == 0) return format_signed(42, IntegerWidth::k32, format);
    if (index == 1) return format_double(3.25, format);
    return std::u16string(u"name");
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_composite(u"Player {2} scored {0,5} points in {1:F1} s", 3, render));
  }
}
BENCHMARK(BM_CompositeFormat);

}  // namespace
