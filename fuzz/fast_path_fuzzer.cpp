// The record loop, with its fast path for the common record, on arbitrary bytes as the index:
// it must leave byte for byte the listing and the error of a plain loop of the field readers and
// the writer. Two conversions in memory and nothing else, so that many inputs go through; the
// whole program with its faults is the conversion_fuzzer's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion/driver.h"
#include "conversion/index_reader.h"
#include "conversion/listing_writer.h"
#include "environment/channel_set.h"
#include "environment/errors.h"
#include "support/memory_file_system.h"
#include "support/quiet_terminal.h"  // the fixed clock

namespace {

using vornak::testing::FixedClock;
using vornak::testing::MemoryFileSystem;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fast path fuzzer: %s %s\n", what, detail.c_str());
  std::abort();
}

// The record loop as plainly as it can be written: every record through the field readers and
// the writer, one after another, the pair remembered after the entry line.
void convert_one_by_one(vornak::ChannelSet& channels, vornak::ListingWriter& writer) {
  vornak::IndexRecord record;
  vornak::Text last_prefix, last_name;
  while (!vornak::index_at_end(channels, vornak::kIndexChannel)) {
    vornak::read_index_record(channels, vornak::kIndexChannel, record);
    vornak::check_numeric_fault();
    if (!(record.dir_prefix == last_prefix) || !(record.dir_name == last_name))
      writer.write_directory_heading(record);
    writer.write_entry_line(record);
    last_prefix = record.dir_prefix;
    last_name = record.dir_name;
  }
}

// The index converted after the title by `loop`, on channels of the given block sizes: the error
// number (0 for none) and the listing.
template <class Loop>
std::string convert_loop(std::string_view index, vornak::BlockSizes sizes, Loop loop) {
  vornak::reset_error_state();
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = std::string(index);
  FixedClock clock;
  int error = 0;
  {
    vornak::ChannelSet channels(files, sizes);
    try {
      channels.open_channel(vornak::kIndexChannel, "VORNAK.IDX", "I", 128);
      channels.open_channel(vornak::kListingChannel, "VORNAK.LST", "O", 128);
      vornak::ListingWriter writer(channels, vornak::kListingChannel, clock, "HOST");
      writer.write_title();
      loop(channels, writer);
      channels.close_all_channels();
    } catch (const vornak::RunError& failure) {
      error = failure.number;
    }
  }
  vornak::reset_error_state();
  return std::to_string(error) + "|" + files.files["VORNAK.LST"];
}

// The program's record loop, with its fast path for the common record, on small blocks whose
// edges fall anywhere in the input, must leave what the plain loop leaves.
void check_fast_path(std::string_view index) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(index.data());
  const std::size_t input_block = 64 + (index.empty() ? 0 : bytes[0] * 16 % 4033);
  // Most of the listing's blocks hold runs of records, the fast path's case.
  const std::size_t output_block = 512 + (index.size() < 2 ? 0 : bytes[1] * 64 % 16384);
  const std::string plain = convert_loop(index, vornak::BlockSizes{}, convert_one_by_one);
  const std::string fast =
      convert_loop(index, vornak::BlockSizes{input_block, output_block}, vornak::convert_records);
  if (fast != plain)
    fail("the record loop differs from the plain loop, blocks",
         std::to_string(input_block) + " " + std::to_string(output_block));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_fast_path(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
