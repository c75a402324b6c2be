#include "conversion/listing_writer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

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
constexpr float kBinaryTypeCode = 8;
constexpr int kJoinTooLong = 15;

// The last `width` decimal digits of a date part, with leading zeros: a clock year outside
// 0 to 9999 keeps the title's width and shows its last four digits.
void put_digits(char* out, int value, int width) {
  unsigned rest = static_cast<unsigned>(value < 0 ? -value : value);
  for (int i = width - 1; i >= 0; --i, rest /= 10) out[i] = static_cast<char>('0' + rest % 10);
}

// The entry picture lays a whole value from 0 to 9,999,999 out as its digits right-aligned in its
// seven digit places; the plain entry line makes that form itself.
constexpr std::size_t kDigitPlaces = 7;
constexpr std::size_t kPrefetchAhead = 1024;
constexpr float kPlainLimit = 10'000'000.0f;

bool is_plain_value(float value) {
  return value >= 0 && value < kPlainLimit &&
         value == static_cast<float>(static_cast<std::uint32_t>(value));
}

// Seven places: the digits of `value` (below 10^7) right-aligned, blanks before them. The digits
// are split out in parallel, a byte each, in one 64-bit word: the value's two four-digit halves
// into two 32-bit lanes, each of those into two two-digit lanes, each of those into two digits.
[[gnu::always_inline]] inline void put_digit_places(char* out, std::uint32_t value) {
  std::uint64_t merged = (value / 10000) | (std::uint64_t{value % 10000} << 32);
  std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007Fu;  // x / 100 below 10^4
  std::uint64_t pairs = ((merged - 100 * hundreds) << 16) + hundreds;
  std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;  // x / 10 below 100
  std::uint64_t digits = tens + ((pairs - 10 * tens) << 8);
  digits >>= 8;  // the first of the eight digits is 0 below 10^7; the next one is in the low byte
  // The leading zeros become blanks; the last place always shows its digit.
  int zeros = digits == 0 ? 6 : std::min(std::countr_zero(digits) / 8, 6);
  std::uint64_t leading = (std::uint64_t{1} << (8 * zeros)) - 1;
  std::uint64_t text = ((digits + 0x30303030303030u) & ~leading) | (0x20202020202020u & leading);
  if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
  char bytes[8];
  std::memcpy(bytes, &text, sizeof bytes);  // the low byte first
  std::memcpy(out, bytes, kDigitPlaces);
}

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
  // The line the picture makes for the common record: the name within the columns before the
  // type letter, whole values of at most seven digits, and a description whose piece is not cut.
  constexpr std::size_t kLetterPlace = kTypeLetterColumn - 1;
  constexpr std::size_t kLengthPiece = 1 + kDigitPlaces + 1, kDatePiece = kDigitPlaces + 1;
  constexpr std::size_t kLongestLine =
      kLetterPlace + 1 + kLengthPiece + kDatePiece + Picture::kTextPieceLimit + 2;
  const std::size_t name = record.file_name.size();
  const std::size_t description = record.description.size();
  if (out.column() > kLetterPlace || name > kLetterPlace - out.column() ||
      description >= Picture::kTextPieceLimit || !is_plain_value(record.length) ||
      !is_plain_value(record.date) || pending_numeric_fault() != 0 || out.room() < kLongestLine ||
      !entry_picture_set_)
    return false;

  char* line = out.room_data();
  // The block was last read by the thread that wrote it to the file: its lines are asked for
  // ahead of their writing.
  __builtin_prefetch(line + kPrefetchAhead, 1);
  std::size_t lead = kLetterPlace - out.column();
  static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  static_assert(kLetterPlace <= sizeof kBlanks);
  std::memcpy(line, kBlanks, sizeof kBlanks);
  copy_bytes(line, record.file_name.data(), name);
  line[lead] = record.type_code == kBinaryTypeCode ? 'B' : 'A';
  char* length = line + lead + 1;
  length[0] = ' ';
  put_digit_places(length + 1, static_cast<std::uint32_t>(record.length));
  length[kLengthPiece - 1] = ' ';
  char* date = length + kLengthPiece;
  put_digit_places(date, static_cast<std::uint32_t>(record.date));
  date[kDatePiece - 1] = ' ';
  char* text = date + kDatePiece;
  text[0] = ' ';
  copy_bytes(text + 1, record.description.data(), description);

  text[1 + description] = '\r';
  text[2 + description] = '\n';

  // The text space is charged as the picture charges it. When it has no room, the line holds the
  // pieces made before the one that did not fit, as it would the general way.
  std::size_t made = lead + 1;
  try {
    picture_.charge_piece(kLengthPiece);
    made += kLengthPiece;
    picture_.charge_piece(kDatePiece);
    made += kDatePiece;
    charge_joined(1 + description);
    picture_.charge_piece(1 + description);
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
