// Cost of the MapBasic number and quoting helpers, which every statement the program sends
// goes through.
#include <benchmark/benchmark.h>

#include "platform/mbtext.h"

namespace {

void BM_SignedLayerStatement(benchmark::State& state) {
  for (auto _ : state) {
    std::string s = "set map window " + platform::mbSigned(int64_t{4101}) + " Layer " +
                    platform::mbSigned(int64_t{3}) + " Display Off";
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_SignedLayerStatement);

void BM_FloatText(benchmark::State& state) {
  double x = 151.2345;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::mbFloat(x));
    x += 0.001;
  }
}
BENCHMARK(BM_FloatText);

void BM_QuoteUserText(benchmark::State& state) {
  const std::string text = "Roads \"main\" and\r\nlanes";
  for (auto _ : state) benchmark::DoNotOptimize(platform::mbQuote(text));
}
BENCHMARK(BM_QuoteUserText);

}  // namespace
