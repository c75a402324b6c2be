#include "conversion/driver.h"

#include <string_view>

#include "conversion/common_record.h"
#include "conversion/index_check.h"
#include "conversion/index_reader.h"
#include "conversion/index_record.h"
#include "conversion/record_shape.h"
#include "environment/errors.h"
#include "environment/text_space.h"

namespace vornak {
namespace {

void screen_line(Console& console, std::string_view text) {
  console.print_text(text);
  console.new_line();
}

void show_banner(Console& console) {
  set_location(Location::banner_screen);
  console.clear_screen();
  console.locate(2, 30);
  console.set_color(15);
  screen_line(console, "Q U O R V A N T E");
  screen_line(console, "VORNAK.IDX Conversion Utility");
  console.set_color(7);
  screen_line(console, kCreditLine);
  console.new_line();
  screen_line(console, "This program will as quickly as possible translate your vornak.idx");
  screen_line(console, "file into a readable, well-outlined BBS style directory listing.");
  screen_line(console, "Due to the immensity of the VORNAK.IDX file, this process can take");
  screen_line(console, "many minutes, especially on XT type machines, and even more so for");
  screen_line(console, "floppy disk users.");
  console.locate(15, 1);
  screen_line(console, "VORNAK.IDX must be in the current directory.");
  screen_line(console, "-Press a key to begin conversion-");
}

// The most the text space ever holds: the record's four texts and the remembered pair (255 bytes
// each at most), the title's date, the entry picture, the joined description, the picture's
// last piece, and the two channels' records. No index can make it run out.
constexpr std::size_t kMostTextSpaceUsed = 6 * 255 + 10 + ListingWriter::kEntryPicture.size() +
                                           256 + Picture::kTextPieceLimit +
                                           2 * ChannelSet::kRecordSize;
static_assert(kMostTextSpaceUsed <= TextSpace::kBudget);

// The check's listing, which goes nowhere, is emptied when less than this is free in its block:
// far more than the fast path needs for a record.
constexpr std::size_t kCheckListingRoom = 64 * 1024;

// Heading blocks come at every change of the directory pair: exact byte equality, case and
// trailing blanks included.
void convert_and_tally(ChannelSet& channels, ListingWriter& writer, RecordTally& tally,
                       IndexFindings* findings, Compares compares) {
  IndexRecord record;
  RecordShape shape;
  DirectoryPair last;
  for (Text* text : {&record.dir_prefix, &record.dir_name, &record.file_name, &record.description,
                     &last.prefix, &last.name})
    text->reserve(256);

  // The index's channel stays open while its records are read: it is looked up once, where its
  // end is first looked for.
  set_location(Location::index_end_test);
  InputChannel& index = channels.input(kIndexChannel);
  for (; !index.at_end_of_data(); set_location(Location::index_end_test)) {
    // Most records go straight from the index's block to the listing's; nothing there can fail.
    // Only a record that begins a line can be one of them.
    if (shape.at_line_start) {
      const LineEnds line_ends =
          findings != nullptr ? LineEnds::looked_for : LineEnds::not_looked_for;
      if (std::size_t taken = take_common_records(index, channels.output(kListingChannel), last,
                                                  line_ends, compares)) {
        tally.records += taken;
        tally.headings = last.changes;
        continue;
      }
    }
    set_location(Location::read_record);
    try {
      read_index_record(channels, kIndexChannel, record, shape);
    } catch (const RunError&) {
      // The record the error cut short is told too when it was already irregular.
      if (findings != nullptr) findings->record_cut(shape);
      throw;
    }
    ++tally.records;
    if (findings != nullptr) findings->record_read(record, shape);
    set_location(Location::check_after_record);
    check_numeric_fault();
    bool new_directory = record.dir_prefix != last.prefix || record.dir_name != last.name;
    if (new_directory) {
      set_location(Location::directory_heading);
      if (findings == nullptr) writer.write_directory_heading(record);
      tally.headings = ++last.changes;
    }
    set_location(Location::entry_line);
    // The check has no listing to lay out: with no fault pending after the record, the writer
    // cannot fail on what an index holds (its text space and pieces are bounded above).
    if (findings == nullptr)
      writer.write_entry_line(record);  // checks for a pending fault after the line, too
    else if (channels.output(kListingChannel).room() < kCheckListingRoom)
      channels.output(kListingChannel).flush();  // so that the fast path finds its room again
    // When the pair did not change, the copies would bring the same bytes.
    if (new_directory) {
      last.prefix = record.dir_prefix;
      last.name = record.dir_name;
    }
  }
}

}  // namespace

void convert_records(ChannelSet& channels, ListingWriter& writer, Compares compares) {
  RecordTally tally;
  convert_and_tally(channels, writer, tally, nullptr, compares);
}

void convert_index(ChannelSet& channels, ListingWriter& writer, RecordTally& tally,
                   IndexFindings* findings) {
  set_location(Location::open_index);
  channels.open_channel(kIndexChannel, kIndexName, "I", 128);
  set_location(Location::open_listing);
  channels.open_channel(kListingChannel, "VORNAK.LST", "O", 128);
  set_location(Location::title);
  writer.write_title();
  convert_and_tally(channels, writer, tally, findings, machine_compares());
  set_location(Location::close_index);
  channels.close_channel(kIndexChannel);
  set_location(Location::close_listing);
  channels.close_channel(kListingChannel);
}

void run_conversion(Console& console, ChannelSet& channels, ListingWriter& writer) {
  show_banner(console);
  set_location(Location::key_wait);
  console.read_key();  // any key starts the conversion

  set_location(Location::conversion_screen);
  console.clear_screen();
  screen_line(console, "Conversion in process...this may take a few minutes");

  RecordTally tally;
  convert_index(channels, writer, tally, nullptr);
  set_location(Location::completion_message);
  screen_line(console, "This conversion is complete--filename = vornak.lst");
}

}  // namespace vornak
