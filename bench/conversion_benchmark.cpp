// The record loop without the disk: a 4 MB index read from memory, a heading block at each change
// of directory and an entry line per record, into a file that drops every byte. Its speed, set
// beside the whole program's, shows what the files and the start cost.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "conversion/index_reader.h"
#include "conversion/listing_writer.h"
#include "environment/errors.h"
#include "index_generator.h"

namespace vornak::bench {
namespace {

void BM_ConvertInMemory(benchmark::State& state) {
  reset_error_state();
  const std::string index = generate_index(4'000'000);
  BenchFileSystem files(index);
  FixedClock clock;
  IndexRecord record;
  Text last_dir_prefix, last_dir_name;
  try {
    for (auto _ : state) {
      ChannelSet channels(files);
      channels.open_channel(1, "VORNAK.IDX", "I", 128);
      channels.open_channel(2, "VORNAK.LST", "O", 128);
      ListingWriter writer(channels, 2, clock);
      writer.write_title();
      while (!index_at_end(channels, 1)) {
        read_index_record(channels, 1, record);
        if (!(record.dir_prefix == last_dir_prefix) || !(record.dir_name == last_dir_name))
          writer.write_directory_heading(record);
        writer.write_entry_line(record);
        last_dir_prefix = record.dir_prefix;
        last_dir_name = record.dir_name;
      }
      channels.close_channel(1);
      channels.close_channel(2);
    }
  } catch (const RunError& error) {
    state.SkipWithError(("error " + std::to_string(error.number)).c_str());
    return;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(index.size()));
}
BENCHMARK(BM_ConvertInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornak::bench
