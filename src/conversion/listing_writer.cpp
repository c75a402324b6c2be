#include "conversion/listing_writer.h"

#include <cstdint>
#include <cstring>

#include "conversion/plain_line.h"
#include "environment/byte_copy.h"
#include "environment/errors.h"
#include "environment/text_space.h"

namespace vornak {
namespace {

constexpr std::string_view kTitleMiddle = " PUBLIC DOMAIN LISTING AS OF ";
constexpr std::string_view kNote = "NOTE: Type B is Binary; Type A is ASCII";
constexpr std::string_view kDirectory = "Directory ";
constexpr std::string_view kColumnHeading = " Filename   Type Length   Date    Description";
constexpr std::string_view kRule = "==============================================";
static_assert(kRule.size() == 46);

constexpr int kTypeLetterColumn = 15;
static_assert(kTypeLetterColumn - 1 == kLetterPlace);
constexpr int kJoinTooLong = 15;

// The last `width` decimal digits of a date part, with leading zeros: a clock year outside
// 0 to 9999 keeps the title's width and shows its last four digits.
void put_digits(char* out, int value, int width) {
  unsigned rest = static_cast<unsigned>(value < 0 ? -value : value);
  for (int i = width - 1; i >= 0; --i, rest /= 10) out[i] = static_cast<char>('0' + rest % 10);
}

// The block was last read by the thread that wrote it to the file: its lines are asked for this
// far ahead of their writing.
constexpr std::size_t kPrefetchAhead = 1024;

}  // namespace

ListingWriter::ListingWriter(ChannelSet& channels, int channel, Clock& clock,
                             std::string_view title_host_name)
    : channels_(channels), channel_(channel), clock_(clock), title_host_name_(title_host_name) {
  // Room for every description the index can hold, so that lines do not allocate.
  joined_.reserve(256);
}

ListingWriter::~ListingWriter() {
  text_space().give(joined_charge_);
}

std::string_view ListingWriter::date_text() {
  Date today = clock_.today();
  char text[10];
  put_digits(text, today.month, 2);
  text[2] = '-';
  put_digits(text + 3, today.day, 2);
  text[5] = '-';
  put_digits(text + 6, today.year, 4);
  date_.assign(text, sizeof text);
  return date_.view();
}

void ListingWriter::write_title() {
  write(title_host_name_);
  write(kTitleMiddle);
  write(date_text());
  end_line();
  end_line();
  write(kNote);
  end_line();
}

void ListingWriter::write_directory_heading(const IndexRecord& record) {
  // The channel cannot close while a block is written: it is looked up once for all its pieces.
  Channel& out = channels_.output(channel_);
  out.write_line_end();
  out.write_text(kDirectory);
  out.write_text(record.dir_prefix.view());
  out.write_text(record.dir_name.view());
  out.write_line_end();
  out.write_text(kColumnHeading);
  out.write_line_end();
  out.write_text(kRule);
  out.write_line_end();
}

std::string_view ListingWriter::join_blank_and(const Text& description) {
  if (1 + description.size() >= kJoinLimit) raise_error(kJoinTooLong);
  charge_joined(1 + description.size());
  joined_.assign(1, ' ');
  joined_.append(description.view());
  return joined_;
}

bool ListingWriter::write_plain_entry_line(Channel& out, const IndexRecord& record) {
  const std::size_t name = record.file_name.size();
  const std::size_t description = record.description.size();
  // A line made ahead was made only for a plain line from the first column.
  const bool made_ahead = !record.entry_line.empty() && out.column() == 0;
  if (!(made_ahead || is_plain_line(out.column(), name, record.length, record.date, description)) ||
      !takes_lines_made_ahead() || out.room() < kLongestPlainLine + kPlainLineSpill)
    return false;

  char* line = out.room_data();
  __builtin_prefetch(line + kPrefetchAhead, 1);
  const std::size_t lead = kLetterPlace - out.column();
  if (made_ahead)
    copy_bytes(line, record.entry_line.data(), record.entry_line.size());
  else
    make_plain_line(line, out.column(), record.file_name.view(),
                    record.type_code == kBinaryTypeCode, static_cast<std::uint32_t>(record.length),
                    static_cast<std::uint32_t>(record.date), record.description.view());

  // The text space is charged as the picture charges it. When it has no room, the line holds the
  // pieces made before the one that did not fit, as it would the general way.
  std::size_t made = lead + 1;
  try {
    TextSpace::Charges charges(text_space());
    picture_.charge_piece(charges, kLengthPiece);
    made += kLengthPiece;
    picture_.charge_piece(charges, kDatePiece);
    made += kDatePiece;
    charge_joined(charges, 1 + description);
    picture_.charge_piece(charges, 1 + description);
  } catch (const RunError&) {
    out.commit(made);
    throw;
  }
  out.commit_line(made + 1 + description + 2);
  return true;
}

void ListingWriter::write_entry_line(const IndexRecord& record) {
  // The channel cannot close within a line: it is looked up once for all the line's pieces.
  Channel& out = channels_.output(channel_);
  if (write_plain_entry_line(out, record)) [[likely]]
    return;
  out.write_text(record.file_name.view());
  out.advance_to_column(kTypeLetterColumn);
  bool binary = record.type_code == kBinaryTypeCode;
  {
    LocationScope scope(Location::check_at_type_letter);
    check_numeric_fault();
  }
  out.write_text(binary ? "B" : "A");
  picture_.set_picture(kEntryPicture);
  entry_picture_set_ = true;
  out.write_text(picture_.format_number(record.length));
  out.write_text(picture_.format_number(record.date));
  out.write_text(picture_.format_text(join_blank_and(record.description)));
  out.write_line_end();
  {
    LocationScope scope(Location::check_after_entry);
    check_numeric_fault();
  }
}

}  // namespace vornak
