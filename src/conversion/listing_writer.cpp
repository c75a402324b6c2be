#include "conversion/listing_writer.h"

#include <algorithm>

#include "conversion/digits.h"
#include "environment/text_space.h"

namespace vornak {
namespace {

constexpr std::string_view kTitleMiddle = " PUBLIC DOMAIN LISTING AS OF ";
constexpr std::string_view kNote = "NOTE: Type B is Binary; Type A is ASCII";
static_assert(kHeadingRule.size() == 46);
// The title and the headings are the listing's marked pieces.
static_assert(kTitleMiddle.size() + 10 + kNote.size() + 3 * 2 >=
              OutputChannel::kShortestMarkedPiece);
static_assert(kHeadingBytesBesidesPair >= OutputChannel::kShortestMarkedPiece);

// The last `width` decimal digits of a date part, with leading zeros: a clock year outside
// 0 to 9999 keeps the title's width and shows its last four digits.
void put_date_part(char* out, int value, int width) {
  write_digits(static_cast<unsigned>(value < 0 ? -value : value), out,
               static_cast<std::size_t>(width), '0');
}

// Raises a pending numeric fault with `where` as the run's place; most lines have none, and
// leave the place as it was without setting it.
void check_numeric_fault_at(Location where) {
  if (pending_numeric_fault() == 0) [[likely]]
    return;
  LocationScope scope(where);
  check_numeric_fault();
}

}  // namespace

ListingWriter::ListingWriter(ChannelSet& channels, int channel, Clock& clock,
                             std::string_view title_host_name)
    : channels_(channels), channel_(channel), clock_(clock), title_host_name_(title_host_name) {}

ListingWriter::~ListingWriter() {
  text_space().give(joined_charge_);
}

std::string_view ListingWriter::date_text() {
  Date today = clock_.today();
  char text[10];
  put_date_part(text, today.month, 2);
  text[2] = '-';
  put_date_part(text + 3, today.day, 2);
  text[5] = '-';
  put_date_part(text + 6, today.year, 4);
  date_.assign(std::string_view(text, sizeof text));
  return date_.view();
}

void ListingWriter::write_title() {
  OutputChannel& out = channels_.output(channel_);
  std::string_view date = date_text();
  out.begin_piece(Location::title);
  out.write_text(title_host_name_);
  out.write_text(kTitleMiddle);
  out.write_text(date);
  out.write_line_end();
  out.write_line_end();
  out.write_text(kNote);
  out.write_line_end();
  out.end_piece();
}

void write_directory_heading(OutputChannel& out, std::string_view dir_prefix,
                             std::string_view dir_name) {
  out.begin_piece(Location::directory_heading);
  out.write_line_end();
  out.write_text(kDirectoryLabel);
  out.write_text(dir_prefix);
  out.write_text(dir_name);
  out.write_line_end();
  out.write_text(kColumnHeading);
  out.write_line_end();
  out.write_text(kHeadingRule);
  out.write_line_end();
  out.end_piece();
}

void ListingWriter::write_directory_heading(const IndexRecord& record) {
  // The channel cannot close while a block is written: it is looked up once for all its pieces.
  vornak::write_directory_heading(channels_.output(channel_), record.dir_prefix.view(),
                                  record.dir_name.view());
}

void ListingWriter::charge_blank_and(const Text& description) {
  if (1 + description.size() >= kJoinLimit) raise_error(errors::joined_text_too_long);
  text_space().recharge(joined_charge_, 1 + description.size());
  joined_charge_ = 1 + description.size();
}

// Flattened: the line's pieces are made and written in one function, the copies and the number
// pieces inline (what comes once a block, or once a picture, stays out of line).
[[gnu::flatten]] void ListingWriter::write_entry_line(const IndexRecord& record) {
  // The channel cannot close within a line: it is looked up once for all the line's pieces.
  OutputChannel& out = channels_.output(channel_);
  // The line's pieces made in place in the listing's block, with no copy of each.
  static_assert(std::max(Picture::kPieceCapacity, kCopyStretch) <= OutputChannel::kSlack);
  copy_in_stretch(out.room_data(), record.file_name.data(), record.file_name.size());
  out.commit(record.file_name.size());
  out.advance_to_column(kTypeLetterColumn);
  bool binary = record.type_code == kBinaryTypeCode;
  check_numeric_fault_at(Location::check_at_type_letter);
  out.write_text(std::string_view(&"AB"[binary], 1));  // the letter picked with no branch
  picture_.set_picture(kEntryPicture);
  out.commit(picture_.format_number(record.length, out.room_data()));
  out.commit(picture_.format_number(record.date, out.room_data()));
  charge_blank_and(record.description);
  out.commit(picture_.format_text(" ", record.description.view(), out.room_data()));
  out.write_line_end();
  check_numeric_fault_at(Location::check_after_entry);
}

}  // namespace vornak
