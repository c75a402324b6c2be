// What several micro-benchmarks share: the tests' fixed date and realistic records read from a
// made-up index.
#pragma once

#include <cstddef>
#include <vector>

#include "bench_file_system.h"
#include "conversion/index_reader.h"
#include "conversion/index_record.h"
#include "environment/channel_set.h"
#include "index_generator.h"
#include "support/fixed_clock.h"

namespace vornak::bench {

using testing::FixedClock;

// The first `count` records of the made-up index, as the reader yields them. Few enough that
// their texts fit the 64 KB text space with room to spare.
inline std::vector<IndexRecord> sample_records(std::size_t count) {
  std::string index = generate_index(count * 160);
  BenchFileSystem files(index);
  ChannelSet channels(files);
  channels.open_channel(1, "VORNAK.IDX", "I", 128);
  std::vector<IndexRecord> records(count);
  for (IndexRecord& record : records) read_index_record(channels, 1, record);
  channels.close_channel(1);
  return records;
}

}  // namespace vornak::bench
