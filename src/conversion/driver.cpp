#include "conversion/driver.h"

#include <optional>
#include <string_view>

#include "conversion/index_reader.h"
#include "conversion/index_record.h"
#include "conversion/plain_line.h"
#include "conversion/record_scanner.h"
#include "environment/byte_copy.h"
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

// What a plain record's reading and writing charge the text space for at most: its name, its
// description, the joined description and the picture's piece, none over 256 bytes.
constexpr std::size_t kPlainRecordCharges = 4 * 256;

// After a record taken with its line made ahead, the plain records that follow it in the same
// directory go to the listing in one piece, lines made ahead as they stand. None of them can fail:
// their bytes are in the block, their numbers are whole, no numeric fault is pending, the text
// space has room for any of them and the listing's block for all of them. The record after them
// is taken the usual way, as a plain line (the block keeps room for it), and leaves the fields and
// the text space as taking each record in turn would.
void copy_plain_run(ChannelSet& channels, ListingWriter& writer, RecordScanner& scanner) {
  const TextSpace& space = text_space();
  if (!writer.takes_lines_made_ahead() || space.in_use() + kPlainRecordCharges > space.budget())
    return;
  Channel& out = channels.output(kListingChannel);
  constexpr std::size_t kKept = kLongestPlainLine + kPlainLineSpill;
  if (out.column() != 0 || out.room() <= kKept) return;
  RecordScanner::PlainRun run = scanner.take_plain_run(out.room() - kKept);
  if (run.records == 0) return;
  copy_bytes(out.room_data(), run.lines, run.line_bytes);
  out.commit_line(run.line_bytes);
}

}  // namespace

// Heading blocks come at every change of the directory pair: exact byte equality, case and
// trailing blanks included.
void convert_records(ChannelSet& channels, ListingWriter& writer) {
  IndexRecord record;
  Text last_dir_prefix;
  Text last_dir_name;
  for (Text* text : {&record.dir_prefix, &record.dir_name, &record.file_name, &record.description,
                     &last_dir_prefix, &last_dir_name})
    text->reserve(256);
  // Where another thread can run, the records' shapes are found ahead of the reading.
  std::optional<RecordScanner> scanner;
  if (scanning_helps()) scanner.emplace(channels.input(kIndexChannel));
  RecordScanner* ahead = scanner.has_value() ? &*scanner : nullptr;

  for (;;) {
    set_location(Location::index_end_test);
    if (index_at_end(channels, kIndexChannel)) break;
    set_location(Location::read_record);
    bool same_pair = read_index_record(channels, kIndexChannel, record, ahead);
    set_location(Location::check_after_record);
    check_numeric_fault();
    // The last pair is the previous record's: a record that kept its pair keeps it equal.
    bool new_directory =
        !same_pair && (record.dir_prefix != last_dir_prefix || record.dir_name != last_dir_name);
    if (new_directory) {
      set_location(Location::directory_heading);
      writer.write_directory_heading(record);
    }
    set_location(Location::entry_line);
    writer.write_entry_line(record);  // checks for a pending fault after the line, too
    // Copies of the pair; when it did not change, the copies would bring the same bytes.
    if (new_directory) {
      last_dir_prefix = record.dir_prefix;
      last_dir_name = record.dir_name;
    }
    if (ahead != nullptr && !record.entry_line.empty()) copy_plain_run(channels, writer, *ahead);
  }
}

void run_conversion(Console& console, ChannelSet& channels, ListingWriter& writer) {
  show_banner(console);
  set_location(Location::key_wait);
  console.read_key();  // any key starts the conversion

  set_location(Location::conversion_screen);
  console.clear_screen();
  screen_line(console, "Conversion in process...this may take a few minutes");

  set_location(Location::open_index);
  channels.open_channel(kIndexChannel, "VORNAK.IDX", "I", 128);
  set_location(Location::open_listing);
  channels.open_channel(kListingChannel, "VORNAK.LST", "O", 128);
  set_location(Location::title);
  writer.write_title();

  convert_records(channels, writer);

  set_location(Location::close_index);
  channels.close_channel(kIndexChannel);
  set_location(Location::close_listing);
  channels.close_channel(kListingChannel);
  set_location(Location::completion_message);
  screen_line(console, "This conversion is complete--filename = vornak.lst");
}

}  // namespace vornak
