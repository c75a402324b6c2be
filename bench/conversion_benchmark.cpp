// The record loop in memory, on one thread: the program's own loop (the common record's fast
// path, the field readers for the rest) against a plain loop of the field readers and the writer,
// on the made-up index and on one of uncommon records.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_file_system.h"
#include "conversion/driver.h"
#include "index_generator.h"
#include "support/conversion_run.h"
#include "uncommon_index_generator.h"

namespace vornak::bench {
namespace {

std::string uncommon_index(std::size_t min_bytes) {
  UncommonIndexGenerator generator;
  std::string index;
  while (index.size() < min_bytes) generator.append_record(index);
  return index;
}

template <class Loop>
void convert(benchmark::State& state, const std::string& index, Loop loop) {
  BenchFileSystem files(index);
  for (auto _ : state) {
    if (const int error = testing::convert_after_title(files, BlockSizes{}, loop); error != 0) {
      state.SkipWithError(("error " + std::to_string(error)).c_str());
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(index.size()));
}

void BM_ProgramLoop(benchmark::State& state) {
  convert(state, generate_index(4'000'000), testing::convert_records_with(machine_compares()));
}
// The fast path's 16-byte form, which machines without AVX-512 run.
void BM_ProgramLoopSixteenByteCompares(benchmark::State& state) {
  convert(state, generate_index(4'000'000), testing::convert_records_with(Compares::sixteen_bytes));
}
void BM_PlainLoop(benchmark::State& state) {
  convert(state, generate_index(4'000'000), testing::convert_one_by_one);
}
void BM_ProgramLoopUncommon(benchmark::State& state) {
  convert(state, uncommon_index(4'000'000), testing::convert_records_with(machine_compares()));
}
void BM_PlainLoopUncommon(benchmark::State& state) {
  convert(state, uncommon_index(4'000'000), testing::convert_one_by_one);
}
BENCHMARK(BM_ProgramLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramLoopSixteenByteCompares)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramLoopUncommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopUncommon)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornak::bench
