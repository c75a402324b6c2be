// The listing writer's entry line, for realistic records, into a channel whose file drops every
// byte.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "conversion/listing_writer.h"
#include "environment/errors.h"

namespace vornak::bench {
namespace {

// Each iteration writes one line, so the items counted at the end are lines.
void BM_WriteEntryLine(benchmark::State& state) {
  reset_error_state();
  const std::vector<IndexRecord> records = sample_records(64);
  BenchFileSystem files;
  FixedClock clock;
  std::size_t i = 0;
  try {
    ChannelSet channels(files);
    channels.open_channel(2, "VORNAK.LST", "O", 128);
    ListingWriter writer(channels, 2, clock);
    for (auto _ : state) {
      writer.write_entry_line(records[i]);
      // Goes round the sample records, 63 followed by 0, so that they are made once, outside the
      // timed loop.
      i = (i + 1) % records.size();
    }
    // Closing comes before bytes_written is read, so that anything the close writes is counted
    // too.
    channels.close_channel(2);
  } catch (const RunError& error) {
    state.SkipWithError(("error " + std::to_string(error.number)).c_str());
    return;
  }
  // The total already covers all iterations, so it is not multiplied by their number.
  state.SetBytesProcessed(static_cast<std::int64_t>(files.bytes_written));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteEntryLine);

}  // namespace
}  // namespace vornak::bench
