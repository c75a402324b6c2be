#include "conversion/index_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "conversion/field_scan.h"
#include "conversion/number_parse.h"
#include "conversion/record_scanner.h"
#include "conversion/record_shape.h"
#include "environment/byte_copy.h"
#include "environment/diagnostic.h"
#include "environment/errors.h"
#include "environment/text_space.h"

namespace vornak {
namespace {

constexpr std::size_t kFieldBuffer = 255;
constexpr int kDataEnded = 62;

constexpr int kBlank = 0x20;
constexpr int kTab = 0x09;
constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kComma = 0x2C;
constexpr int kQuote = 0x22;
constexpr int kEnd = Channel::kEndOfData;

// The byte that ended a gathering when the buffer filled first: nothing more was taken.
constexpr int kFull = -2;

// A field's bytes as they are gathered. Filled in place and never allocated.
struct FieldBuffer {
  char bytes[kFieldBuffer];
  std::size_t size = 0;

  bool full() const { return size == kFieldBuffer; }
  std::size_t room() const { return kFieldBuffer - size; }
  void append(int byte) { bytes[size++] = static_cast<char>(byte); }
  void append(const std::uint8_t* data, std::size_t count) {
    copy_bytes(bytes + size, data, count);
    size += count;
  }
  std::string_view view() const { return std::string_view(bytes, size); }
};

// Which bytes end a field of each kind, looked up once per byte.
struct ByteSet {
  bool members[256] = {};
  constexpr ByteSet(std::initializer_list<int> bytes) {
    for (int b : bytes) members[b] = true;
  }
  constexpr bool operator()(int byte) const { return members[byte]; }
};
constexpr ByteSet kEndsUnquoted{kComma, kCr, kLf};
constexpr ByteSet kEndsNumber{kComma, kBlank, kCr, kLf};

// Takes bytes into the buffer up to the first one that `ends` the field, many at a time from the
// block. Returns that byte (taken, not gathered), kEnd when the data ended first, or kFull when
// the buffer filled first.
template <class Ends>
int gather(Channel& input, FieldBuffer& buffer, Ends ends) {
  for (;;) {
    if (buffer.full()) return kFull;
    std::size_t count = std::min(input.ready_size(), buffer.room());
    if (count == 0) {
      int byte = input.read_byte();  // loads the next block
      if (byte == kEnd || ends(byte)) return byte;
      buffer.append(byte);
      continue;
    }
    const std::uint8_t* ready = input.ready_data();
    std::size_t taken = ends.find(ready, count);
    buffer.append(ready, taken);
    if (taken < count) {
      input.skip_ready(taken + 1);
      return ready[taken];
    }
    input.skip_ready(taken);
  }
}

// A set of ending bytes with the scan that finds the first of them.
struct EndsAt {
  const ByteSet& set;
  bool operator()(int byte) const { return set(byte); }
  std::size_t find(const std::uint8_t* data, std::size_t count) const {
    std::size_t i = 0;
    while (i < count && !set(data[i])) ++i;
    return i;
  }
};

// A quoted field ends at the next double quote, which memchr finds.
struct EndsAtQuote {
  bool operator()(int byte) const { return byte == kQuote; }
  std::size_t find(const std::uint8_t* data, std::size_t count) const {
    const void* quote = std::memchr(data, kQuote, count);
    return quote == nullptr
               ? count
               : static_cast<std::size_t>(static_cast<const std::uint8_t*>(quote) - data);
  }
};

// Error 62, its place noted for the diagnostic: the field began `back` bytes before the read
// position (0: the data ended where a field should begin).
[[noreturn, gnu::cold, gnu::noinline]] void data_ended(const Channel& input, std::size_t back,
                                                       const char* what) {
  note_index_fault(file_byte_at(block_spot(input.ready_data()), back), what);
  raise_error(kDataEnded);
}

// Skips blanks (and only blanks) and returns the field's first byte; the data may not end first.
int first_byte_of_field(Channel& channel) {
  int byte = channel.read_byte();
  while (byte == kBlank) byte = channel.read_byte();
  if (byte == kEnd) data_ended(channel, 0, "the index ends where a field should begin");
  return byte;
}

// Takes what belongs to the separator after the byte that ended a field and leaves the channel
// at the next field's first byte. The end of the data anywhere here just completes the field.
void take_separator(Channel& channel, int ender) {
  int byte = ender == kQuote ? channel.read_byte() : ender;
  while (byte == kBlank || byte == kTab) byte = channel.read_byte();
  switch (byte) {
    case kEnd:
    case kComma:
      return;
    case kCr:
      // CR with every LF right after it.
      do byte = channel.read_byte();
      while (byte == kLf);
      break;
    case kLf:
      // LF with one CR or LF right after it and every LF after that: LF CR, or a run of LFs.
      byte = channel.read_byte();
      if (byte == kCr || byte == kLf) {
        do byte = channel.read_byte();
        while (byte == kLf);
      }
      break;
    default:
      break;  // the next field's first byte
  }
  if (byte != kEnd) channel.unread_byte();
}

// The common text field: ended by a comma (after its closing quote, if quoted) within the bytes
// already in the block. Then nothing is loaded before the text is assigned, and it is assigned
// from the block itself. False, with nothing taken, for every other field.
bool read_text_in_block(Channel& input, int first, Text& field) {
  const std::uint8_t* ready = input.ready_data();
  std::size_t count = input.ready_size();
  if (first == kQuote) {
    const void* quote = std::memchr(ready, kQuote, std::min(count, kFieldBuffer));
    if (quote == nullptr) return false;
    auto size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(quote) - ready);
    if (size + 1 >= count || ready[size + 1] != kComma) return false;
    input.skip_ready(size + 2);
    field.assign(reinterpret_cast<const char*>(ready), size);
    return true;
  }
  // The first byte was the last one taken from this block, just before `ready`.
  std::size_t size = 0;
  std::size_t limit = std::min(count, kFieldBuffer - 1);
  while (size < limit && !kEndsUnquoted(ready[size])) ++size;
  if (size == limit || ready[size] != kComma) return false;
  input.skip_ready(size + 1);
  field.assign(reinterpret_cast<const char*>(ready) - 1, size + 1);
  return true;
}

void read_text(Channel& input, Text& field) {
  int byte = first_byte_of_field(input);
  if (!kEndsUnquoted(byte) && read_text_in_block(input, byte, field)) return;
  FieldBuffer buffer;
  int ender = byte;
  if (byte == kQuote) {
    // Quoted: everything up to the next double quote; there is no escape.
    ender = gather(input, buffer, EndsAtQuote{});
  } else if (!kEndsUnquoted(byte)) {
    // Unquoted: up to a comma or line end; blanks, tabs and later quotes are part of it.
    buffer.append(byte);
    ender = gather(input, buffer, EndsAt{kEndsUnquoted});
  }
  if (ender == kEnd)
    data_ended(input, buffer.size + (byte == kQuote),
               byte == kQuote ? "the record ends inside a quoted text"
                              : "the record ends before the comma or line end of a text");
  // A full buffer takes nothing more: the following bytes begin the next field.
  if (ender == kQuote && input.ready_size() > 0 && *input.ready_data() == kComma)
    input.skip_ready(1);  // the common separator, taken as the rule below would take it
  else if (ender != kFull)
    take_separator(input, ender);
  field.assign(buffer.view());
}

// Notes the place and text of a number too large for single precision, for the diagnostic.
[[gnu::cold, gnu::noinline]] void number_too_large(BlockSpot after_field, std::size_t back,
                                                   std::string_view text) {
  note_index_fault(file_byte_at(after_field, back),
                   std::string(text) + " is too large for a single-precision number");
}

float read_number(Channel& input) {
  int byte = first_byte_of_field(input);
  // The common field: a whole number of at most 18 digits, ended by a comma, all in the block.
  // The general path would give the same value from the same digits.
  if (byte >= '0' && byte <= '9') {
    const std::uint8_t* ready = input.ready_data();
    std::size_t count = std::min<std::size_t>(input.ready_size(), 17);
    std::uint64_t value = static_cast<std::uint64_t>(byte - '0');
    std::size_t i = 0;
    for (; i < count && ready[i] >= '0' && ready[i] <= '9'; ++i)
      value = value * 10 + (ready[i] - '0');
    if (i < input.ready_size() && ready[i] == kComma) {
      input.skip_ready(i + 1);
      return static_cast<float>(value);
    }
  }
  FieldBuffer buffer;
  int ender = byte;
  // Tabs, quotes and every other byte are part of the number's text; the end of the data ends
  // the field normally, and so does a comma, with nothing more taken.
  if (!kEndsNumber(byte)) {
    buffer.append(byte);
    ender = gather(input, buffer, EndsAt{kEndsNumber});
  }
  // Where the field began, in case its number is too large; placed only then.
  const BlockSpot after_field = block_spot(input.ready_data());
  const std::size_t field_back = buffer.size + (ender >= 0);
  if (ender == kBlank || ender == kCr || ender == kLf) take_separator(input, ender);
  const bool fault_was_pending = pending_numeric_fault() != 0;
  const float value = parse_single(buffer.view());
  if (!fault_was_pending && pending_numeric_fault() != 0) [[unlikely]]
    number_too_large(after_field, field_back, buffer.view());
  return value;
}

// A quoted text starting at `p` and closed within the field buffer's 255 bytes.
struct QuotedSpan {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
const std::uint8_t* take_quoted(const std::uint8_t* p, const std::uint8_t* end, QuotedSpan& span) {
  if (p >= end || *p != kQuote) return nullptr;
  ++p;
  std::size_t limit = std::min(static_cast<std::size_t>(end - p), kFieldBuffer);
  std::size_t size = find_quote(p, limit);
  if (size == limit) return nullptr;
  span = {p, size};
  return p + size + 1;
}

// A whole number of 1 to 18 digits followed by a comma; its value as read_number gives it.
const std::uint8_t* take_whole_number(const std::uint8_t* p, const std::uint8_t* end,
                                      float& number) {
  DigitRun run = take_digit_run(p);
  std::uint64_t value = run.value;
  const std::uint8_t* digits = p;
  p += run.count;
  if (run.count == 8)  // more may follow
    while (p < end && p - digits < 18 && *p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
  if (run.count == 0 || p >= end || *p != kComma) return nullptr;
  number = static_cast<float>(value);
  return p + 1;
}

// Takes the record whose shape was found at the read position, as the field readers would.
bool take_record_shape(Channel& input, const RecordShape& shape, IndexRecord& record) {
  const auto* start = reinterpret_cast<const char*>(shape.start);
  input.skip_ready(shape.length);
  TextSpace::Charges charges(text_space());
  auto assign = [&](Text& field, int i) {
    field.assign(charges, std::string_view(start + shape.text_at[i], shape.text_size[i]));
  };
  // The directory mostly stays: its texts keep their bytes, and the heading test that follows
  // then reads bytes not just stored.
  auto keep_or_assign = [&](Text& field, int i) {
    if (field.size() != shape.text_size[i] ||
        !same_bytes(field.data(), start + shape.text_at[i], shape.text_size[i])) {
      assign(field, i);
      return false;
    }
    charges.recharge(field.size(), field.size());  // the check the assignment makes
    return true;
  };
  bool kept = keep_or_assign(record.dir_prefix, 0);
  kept = keep_or_assign(record.dir_name, 1) && kept;
  assign(record.file_name, 2);
  record.aux_number = shape.numbers[0];
  record.length = shape.numbers[1];
  record.type_code = shape.numbers[2];
  record.date = shape.numbers[3];
  assign(record.description, 3);
  record.entry_line = std::string_view(shape.line, shape.line_size);
  return kept;
}

// The common record, wholly in the block: three quoted texts each followed by a comma, four whole
// numbers of 1 to 18 digits each followed by a comma, and a quoted description followed by a
// common separator, nothing in between. Taken and assigned exactly as the field readers would
// take them; false, with nothing taken or assigned, for every other record.
bool read_record_in_block(Channel& input, IndexRecord& record) {
  static_assert(Channel::kInputSlack >= kScanSlack);
  const std::uint8_t* p = input.ready_data();
  const std::uint8_t* end = p + input.ready_size();
  QuotedSpan texts[4];
  for (int i = 0; i < 3; ++i) {
    p = take_quoted(p, end, texts[i]);
    if (p == nullptr || p >= end || *p != kComma) return false;
    ++p;
  }
  float numbers[4];
  for (float& number : numbers) {
    p = take_whole_number(p, end, number);
    if (p == nullptr) return false;
  }
  p = take_quoted(p, end, texts[3]);
  if (p == nullptr) return false;
  p = after_common_separator(p, end);
  if (p == nullptr) return false;

  input.skip_ready(static_cast<std::size_t>(p - input.ready_data()));
  auto assign = [](Text& field, const QuotedSpan& span) {
    field.assign(reinterpret_cast<const char*>(span.data), span.size);
  };
  assign(record.dir_prefix, texts[0]);
  assign(record.dir_name, texts[1]);
  assign(record.file_name, texts[2]);
  record.aux_number = numbers[0];
  record.length = numbers[1];
  record.type_code = numbers[2];
  record.date = numbers[3];
  assign(record.description, texts[3]);
  return true;
}

}  // namespace

bool index_at_end(ChannelSet& channels, int channel) {
  return channels.at_end_of_data(channel);
}

void read_text_field(ChannelSet& channels, int channel, Text& field) {
  read_text(channels.input(channel), field);
}

float read_number_field(ChannelSet& channels, int channel) {
  return read_number(channels.input(channel));
}

bool read_index_record(ChannelSet& channels, int channel, IndexRecord& record,
                       RecordScanner* scanner) {
  // Each field reader asks for the channel; it cannot close within a record, so once is enough.
  Channel& input = channels.input(channel);
  record.entry_line = {};
  if (scanner != nullptr) {
    if (const RecordShape* shape = scanner->shape_here())
      return take_record_shape(input, *shape, record);
  }
  RecordShape shape;
  if (find_record_shape(input.ready_data(), input.ready_size(), shape))
    return take_record_shape(input, shape, record);
  if (read_record_in_block(input, record)) return false;
  read_text(input, record.dir_prefix);
  read_text(input, record.dir_name);
  read_text(input, record.file_name);
  record.aux_number = read_number(input);
  record.length = read_number(input);
  record.type_code = read_number(input);
  record.date = read_number(input);
  read_text(input, record.description);
  return false;
}

}  // namespace vornak
