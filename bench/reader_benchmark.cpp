// The index reader over a 4 MB index held in memory: one pass per iteration.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_file_system.h"
#include "conversion/index_reader.h"
#include "conversion/record_shape.h"
#include "environment/errors.h"
#include "index_generator.h"

namespace vornak::bench {
namespace {

void BM_ReadIndexRecord(benchmark::State& state) {
  reset_error_state();
  const std::string index = generate_index(4'000'000);
  BenchFileSystem files(index);
  IndexRecord record;
  std::int64_t records = 0;
  try {
    for (auto _ : state) {
      ChannelSet channels(files);
      channels.open_channel(1, "VORNAK.IDX", "I", 128);
      while (!index_at_end(channels, 1)) {
        read_index_record(channels, 1, record);
        ++records;
      }
      benchmark::DoNotOptimize(record.date);
      channels.close_channel(1);
    }
  } catch (const RunError& error) {
    state.SkipWithError(("error " + std::to_string(error.number)).c_str());
    return;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(index.size()));
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_ReadIndexRecord)->Unit(benchmark::kMillisecond);

// The shapes of the records of 4 MB in memory, one after the other, as the scanner finds them.
void BM_FindRecordShapes(benchmark::State& state) {
  std::string index = generate_index(4'000'000);
  index.append(256, '\0');  // the slack after the data
  const auto* data = reinterpret_cast<const std::uint8_t*>(index.data());
  const std::size_t size = index.size() - 256;
  std::int64_t records = 0;
  for (auto _ : state) {
    std::size_t at = 0;
    RecordShape shape;
    while (at < size && find_record_shape(data + at, size - at, shape)) {
      at += shape.length;
      ++records;
    }
    benchmark::DoNotOptimize(shape.numbers[0]);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_FindRecordShapes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornak::bench
