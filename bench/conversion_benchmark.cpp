// The record loop in memory, on one thread: the program's own loop (the common record's fast
// path, the field readers for the rest) against a plain loop of the field readers and the writer,
// on the made-up index and on one of uncommon records.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "conversion/driver.h"
#include "conversion/index_reader.h"
#include "conversion/listing_writer.h"
#include "environment/errors.h"
#include "index_generator.h"
#include "uncommon_index_generator.h"

namespace vornak::bench {
namespace {

void plain_loop(ChannelSet& channels, ListingWriter& writer) {
  IndexRecord record;
  Text last_dir_prefix, last_dir_name;
  while (!index_at_end(channels, 1)) {
    read_index_record(channels, 1, record);
    if (!(record.dir_prefix == last_dir_prefix) || !(record.dir_name == last_dir_name))
      writer.write_directory_heading(record);
    writer.write_entry_line(record);
    last_dir_prefix = record.dir_prefix;
    last_dir_name = record.dir_name;
  }
}

std::string uncommon_index(std::size_t min_bytes) {
  UncommonIndexGenerator generator;
  std::string index;
  while (index.size() < min_bytes) generator.append_record(index);
  return index;
}

template <class Loop>
void convert(benchmark::State& state, const std::string& index, Loop loop) {
  reset_error_state();
  BenchFileSystem files(index);
  FixedClock clock;
  try {
    for (auto _ : state) {
      ChannelSet channels(files);
      channels.open_channel(1, "VORNAK.IDX", "I", 128);
      channels.open_channel(2, "VORNAK.LST", "O", 128);
      ListingWriter writer(channels, 2, clock);
      writer.write_title();
      loop(channels, writer);
      channels.close_channel(1);
      channels.close_channel(2);
    }
  } catch (const RunError& error) {
    state.SkipWithError(("error " + std::to_string(error.number)).c_str());
    return;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(index.size()));
}

void BM_ProgramLoop(benchmark::State& state) {
  convert(state, generate_index(4'000'000), convert_records);
}
void BM_PlainLoop(benchmark::State& state) {
  convert(state, generate_index(4'000'000), plain_loop);
}
void BM_ProgramLoopUncommon(benchmark::State& state) {
  convert(state, uncommon_index(4'000'000), convert_records);
}
void BM_PlainLoopUncommon(benchmark::State& state) {
  convert(state, uncommon_index(4'000'000), plain_loop);
}
BENCHMARK(BM_ProgramLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramLoopUncommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopUncommon)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornak::bench
