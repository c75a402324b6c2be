// number_text for the kinds of value a listing meets: whole lengths and dates (the common case),
// values with a fraction, and values that take the exponent form.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "conversion/number_text.h"
#include "index_generator.h"

namespace vornak::bench {
namespace {

enum class Kind { whole, fraction, exponent };

constexpr std::size_t kValues = 1024;

std::array<float, kValues> values_of(Kind kind) {
  Random random(IndexGenerator::kSeed);
  std::array<float, kValues> values{};
  for (float& value : values) {
    switch (kind) {
      case Kind::whole:
        value = static_cast<float>(random.between(0, 4'000'000));
        break;
      case Kind::fraction:
        value = static_cast<float>(random.between(0, 99'999)) + 0.25f;
        break;
      case Kind::exponent:
        value = static_cast<float>(random.between(1, 999)) * 1e20f;
        break;
    }
  }
  return values;
}

void BM_NumberText(benchmark::State& state, Kind kind) {
  const std::array<float, kValues> values = values_of(kind);
  char text[kNumberTextCapacity];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number_text(values[i], text));
    benchmark::ClobberMemory();
    i = (i + 1) % kValues;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_NumberText, whole, Kind::whole);
BENCHMARK_CAPTURE(BM_NumberText, fraction, Kind::fraction);
BENCHMARK_CAPTURE(BM_NumberText, exponent, Kind::exponent);

}  // namespace
}  // namespace vornak::bench
