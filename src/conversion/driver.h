// The program's main line: the banner, the key, the conversion of the whole index into the
// listing, and the completion message.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "conversion/common_record.h"
#include "conversion/listing_writer.h"
#include "environment/channel_set.h"

namespace vornak {

// The banner's credit line on row 4: at most 79 characters, so it never wraps.
inline constexpr const char kCreditLine[] =
    "A public domain program for the archive's users -- copy and share it freely";

inline constexpr int kIndexChannel = 1;
inline constexpr int kListingChannel = 2;

// Every record of the open index into the open listing, a heading block at every change of the
// directory pair. The field readers note each irregular record (record_shape.h) for the
// diagnostic. The fast path makes its masks with `compares`.
void convert_records(ChannelSet& channels, ListingWriter& writer,
                     Compares compares = machine_compares());

class IndexFindings;

// What a conversion has seen of the index so far.
struct RecordTally {
  std::uint64_t records = 0;
  std::uint64_t headings = 0;
};

// The index and the listing opened, the title, the same loop counting into `tally`, and both
// closed again. With `findings` (the check), each record the field readers read is handed to them
// instead of to the writer (the fast path's records have nothing to report, and go on to the
// listing's channel, which then goes nowhere).
void convert_index(ChannelSet& channels, ListingWriter& writer, RecordTally& tally,
                   IndexFindings* findings);

// Runs every step from the banner to the completion message. A failing step raises its error,
// which the caller's frame reports.
void run_conversion(Console& console, ChannelSet& channels, ListingWriter& writer);

}  // namespace vornak
