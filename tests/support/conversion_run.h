// Conversions in memory, for the tests, the fuzz targets and the benchmarks: the whole run as
// the program makes it, from the banner to the end; the record loop alone, after the title; and
// the plain record loop that the program's own loop, with its fast path, must match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "conversion/driver.h"
#include "conversion/index_reader.h"
#include "conversion/listing_writer.h"
#include "environment/channel_set.h"
#include "environment/errors.h"
#include "environment/file_system.h"
#include "frame.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/quiet_terminal.h"
#include "support/screen_text.h"

namespace vornak::testing {

// The title line's host name in every in-memory run.
inline constexpr std::string_view kTestHost = "HOST";

// The forms of the fast path this machine can run, the 16-byte compares' first: each must leave
// the plain loop's listing.
inline std::vector<Compares> compares_of_this_machine() {
  if (machine_compares() == Compares::sixteen_bytes) return {Compares::sixteen_bytes};
  return {Compares::sixteen_bytes, Compares::sixty_four_bytes};
}

// The program's record loop with its fast path in one form.
inline auto convert_records_with(Compares compares) {
  return [compares](ChannelSet& channels, ListingWriter& writer) {
    convert_records(channels, writer, compares);
  };
}

// The record loop as plainly as it can be written: every record through the field readers and
// the writer, one after another, the pair remembered after the entry line.
inline void convert_one_by_one(ChannelSet& channels, ListingWriter& writer) {
  IndexRecord record;
  Text last_prefix, last_name;
  while (!index_at_end(channels, kIndexChannel)) {
    read_index_record(channels, kIndexChannel, record);
    check_numeric_fault();
    if (!(record.dir_prefix == last_prefix) || !(record.dir_name == last_name))
      writer.write_directory_heading(record);
    writer.write_entry_line(record);
    last_prefix = record.dir_prefix;
    last_name = record.dir_name;
  }
}

// The index and the listing opened on `files` with channels of the given block sizes, the title,
// then `loop(channels, writer)`, then every channel closed: the number of the error that ended
// it, 0 for none. The error state is fresh before and after.
template <class Loop>
int convert_after_title(FileSystem& files, BlockSizes sizes, Loop&& loop) {
  reset_error_state();
  FixedClock clock;
  int error = 0;
  {
    ChannelSet channels(files, sizes);
    try {
      channels.open_channel(kIndexChannel, "VORNAK.IDX", "I", 128);
      channels.open_channel(kListingChannel, "VORNAK.LST", "O", 128);
      ListingWriter writer(channels, kListingChannel, clock, kTestHost);
      writer.write_title();
      loop(channels, writer);
      channels.close_all_channels();
    } catch (const RunError& failure) {
      error = failure.number;
    }
  }
  reset_error_state();
  return error;
}

struct Converted {
  int error = 0;
  std::string listing;
};

// The same on an in-memory file system that holds `index` and nothing else.
template <class Loop>
Converted convert_in_memory(std::string_view index, BlockSizes sizes, Loop&& loop) {
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = std::string(index);
  Converted converted;
  converted.error = convert_after_title(files, sizes, loop);
  converted.listing = files.files["VORNAK.LST"];
  return converted;
}

// How a whole run ended: its exit status, the screen at the end (the rows from 1, trailing
// blanks removed, and the cursor) and the terminal, which kept the screen at the key.
struct WholeRun {
  int status = 0;
  std::string rows[Console::kRows + 1];
  int cursor_row = 0;
  int cursor_column = 0;
  QuietTerminal terminal;
};

// The whole run on `files`, from the banner to the end, with channels of the given block sizes.
inline WholeRun run_whole_conversion(FileSystem& files, BlockSizes sizes = {}) {
  reset_error_state();
  WholeRun run;
  FixedClock clock;
  {
    Console console(run.terminal);
    ChannelSet channels(files, sizes);
    run.status = run_to_the_end(console, channels, [&] {
      ListingWriter writer(channels, kListingChannel, clock, kTestHost);
      run_conversion(console, channels, writer);
    });
    for (int row = 1; row <= Console::kRows; ++row) run.rows[row] = row_text(console, row);
    run.cursor_row = console.cursor_row();
    run.cursor_column = console.cursor_column();
  }
  return run;
}

}  // namespace vornak::testing
