// The index reader over a 4 MB index held in memory: one pass per iteration.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_file_system.h"
#include "conversion/index_reader.h"
#include "environment/errors.h"
#include "index_generator.h"

namespace vornak::bench {
namespace {

void BM_ReadIndexRecord(benchmark::State& state) {
  reset_error_state();
  const std::string index = generate_index(4'000'000);
  BenchFileSystem files(index);
  IndexRecord record;
  // Runs on across all iterations, so it goes to SetItemsProcessed as it is, while the index size
  // has to be multiplied by the iterations.
  std::int64_t records = 0;
  try {
    for (auto _ : state) {
      ChannelSet channels(files);
      // Opening rewinds the in-memory file, so each pass starts again at the first record.
      channels.open_channel(1, "VORNAK.IDX", "I", 128);
      // The end is tested before each read, so that no read starts past the last record.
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

}  // namespace
}  // namespace vornak::bench
