#include "conversion/index_reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "conversion/index_bytes.h"
// SSE2, which every x86-64 machine has; the program is built for x86-64 alone.
#include <emmintrin.h>

#include "conversion/number_parse.h"
#include "environment/diagnostic.h"
#include "environment/errors.h"

namespace vornak {
namespace {

constexpr std::size_t kFieldBuffer = 255;

constexpr int kEnd = InputChannel::kEndOfData;

// The byte that ended a gathering when the buffer filled first: nothing more was taken.
constexpr int kFull = -2;

// The bytes of a field that does not lie whole in the block, as they are gathered, and a word of
// zeros after them, so that a number's digits are read a word at a time. Filled in place and
// never allocated.
struct FieldBuffer {
  char bytes[kFieldBuffer + kZerosAfterNumber];
};

// A gathered field: where its bytes are, how many, and the byte that ended it (taken, not
// gathered), kEnd when the data ended first, or kFull when the buffer filled first. A field that
// lies whole in the block, the byte that ended it after it, is read where it lies there, without
// a copy.
struct Field {
  const char* data;
  std::size_t size;
  int ender;

  std::string_view view() const { return std::string_view(data, size); }
};

// The bytes that end a field of one kind, and the scan that finds the first of them.
template <int... Bytes>
struct EndsAt {
  bool operator()(int byte) const { return ((byte == Bytes) || ...); }
  // The ending bytes among the 16 at `data`, a bit each, the first byte lowest.
  static unsigned hits(const std::uint8_t* data) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(Bytes))))),
     ...);
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }
  // The first of the `count` bytes at `data` that ends the field, 16 at a time, or with none
  // among them `count` or more (a hit in the stretch past them, which the caller tells by its
  // count): 16 bytes past them must be readable (the channel's block has slack).
  static constexpr std::size_t kStretch = 16;
  static_assert(InputChannel::kSlack >= kStretch);
  // The first stretch is looked at even when `count` is 0, with no test before it.
  static std::size_t find(const std::uint8_t* data, std::size_t count) {
    std::size_t i = 0;
    do {
      if (unsigned found = hits(data + i); found != 0)
        return i + static_cast<std::size_t>(std::countr_zero(found));
    } while ((i += kStretch) < count);
    return count;
  }
};
// A quoted text ends at the next double quote; there is no escape. Its scan notes on the way
// whether a CR or an LF comes before the quote: the quote ran over a line end.
struct EndsQuoted : EndsAt<kQuote> {
  bool line_end = false;
  bool operator()(int byte) {
    line_end = line_end || byte == kCr || byte == kLf;
    return byte == kQuote;
  }
  std::size_t find(const std::uint8_t* data, std::size_t count) {
    std::size_t i = 0;
    do {
      const unsigned quotes = hits(data + i), line_ends = EndsAt<kCr, kLf>::hits(data + i);
      // Only the bytes before the quote, and within the count, are the text's.
      const std::size_t end =
          std::min(i + (quotes != 0 ? std::countr_zero(quotes) : kStretch), count);
      line_end = line_end || (line_ends != 0 && i + std::countr_zero(line_ends) < end);
      if (quotes != 0) return end;
    } while ((i += kStretch) < count);
    return count;
  }
};
using EndsUnquoted = EndsAt<kComma, kCr, kLf>;
using EndsNumber = EndsAt<kComma, kBlank, kCr, kLf>;

// Takes bytes into the buffer up to the first one that `ends` the field, many at a time from the
// block. A field found whole in the block is read there; in the buffer, the zeros a number's text
// needs follow it (in the block, the byte that ended the field, none of a number's bytes, does
// what they do).
template <class Ends>
Field gather(InputChannel& input, FieldBuffer& buffer, Ends&& ends) {
  // The field whole in the block, as most are, told before the loop that gathers one.
  const std::uint8_t* start = input.ready_data();
  const std::size_t ready = std::min(input.ready_size(), kFieldBuffer);
  if (const std::size_t length = ends.find(start, ready); length < ready) [[likely]] {
    input.skip_ready(length + 1);
    return {reinterpret_cast<const char*>(start), length, start[length]};
  }
  // Rare: a field that runs to the block's end, or fills the buffer. Its first bytes are looked
  // at again in the loop.
  std::size_t size = 0;
  const auto gathered = [&](int ender) {
    std::memset(buffer.bytes + size, 0, kZerosAfterNumber);
    return Field{buffer.bytes, size, ender};
  };
  for (;;) {
    const std::size_t count = std::min(input.ready_size(), kFieldBuffer - size);
    if (count == 0) {
      if (size == kFieldBuffer) return gathered(kFull);
      const int byte = input.read_byte();  // loads the next block
      if (byte == kEnd || ends(byte)) return gathered(byte);
      buffer.bytes[size++] = static_cast<char>(byte);
      continue;
    }
    const std::uint8_t* from = input.ready_data();
    const std::size_t taken = std::min(ends.find(from, count), count);
    std::memcpy(buffer.bytes + size, from, taken);
    size += taken;
    input.skip_ready(taken);
    if (taken < count) {
      input.skip_ready(1);
      return gathered(from[taken]);
    }
  }
}

// Error 62, its place noted for the diagnostic: the field began `back` bytes before the read
// position.
[[noreturn, gnu::cold, gnu::noinline]] void data_ended(const InputChannel& input, std::size_t back,
                                                       const char* what) {
  note_index_fault(input.bytes_taken() - back + 1, what);
  raise_error(errors::index_ended);
}

// Error 62 where a field should begin: its place is the end of the data, not a byte of it.
[[noreturn, gnu::cold, gnu::noinline]] void data_ended_before_field(const InputChannel& input) {
  note_index_fault_at_end(input.bytes_taken(), "the index ends where a field should begin");
  raise_error(errors::index_ended);
}

// Skips blanks (and only blanks) and returns the field's first byte, which is left in the
// channel; the data may not end first.
int first_byte_of_field(InputChannel& channel) {
  for (;; channel.skip_ready(1)) {
    if (channel.at_end_of_data()) data_ended_before_field(channel);
    if (const int byte = *channel.ready_data(); byte != kBlank) return byte;
  }
}

// Takes what belongs to the separator from `byte` on, the byte that ended a field (the one after
// the closing quote of a quoted text), and leaves the channel at the next field's first byte;
// says what the separator was. The end of the data anywhere here just completes the field.
[[gnu::always_inline]] inline FieldEnd take_separator(InputChannel& channel, int byte) {
  if (byte == kComma) return FieldEnd::comma;  // the most frequent, told first
  while (byte == kBlank || byte == kTab) byte = channel.read_byte();
  switch (byte) {
    case kEnd:
      return FieldEnd::data_end;
    case kComma:
      return FieldEnd::comma;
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
      channel.unread_byte();  // the next field's first byte
      return FieldEnd::next_byte;
  }
  if (byte != kEnd) channel.unread_byte();
  return FieldEnd::line_end;
}

// Reads one text field into `field` and says how it ended; `holds_line_end` is set for a quoted
// text with a line end inside.
FieldEnd read_text(InputChannel& input, Text& field, bool& holds_line_end_out) {
  const int byte = first_byte_of_field(input);
  FieldBuffer buffer;
  // Quoted: everything up to the next double quote; there is no escape. Unquoted: from that byte
  // up to a comma or line end; blanks, tabs and later quotes are part of it, and a comma or line
  // end first makes it empty.
  if (byte == kQuote) input.skip_ready(1);
  EndsQuoted quoted;
  const Field text =
      byte == kQuote ? gather(input, buffer, quoted) : gather(input, buffer, EndsUnquoted{});
  if (text.ender == kEnd)
    data_ended(input, text.size + (byte == kQuote),
               byte == kQuote ? "the record ends inside a quoted text"
                              : "the record ends before the comma or line end of a text");
  holds_line_end_out = quoted.line_end;
  // Before the separator, which may load the next block over the field's bytes; the block's
  // slack and the buffer's size leave a stretch readable from the field's first byte.
  static_assert(InputChannel::kSlack >= kCopyStretch && kFieldBuffer >= kCopyStretch);
  field.assign(text.view(), true);
  // A full buffer takes nothing more: the following bytes begin the next field.
  if (text.ender == kFull) return FieldEnd::full;
  return take_separator(input, text.ender == kQuote ? input.read_byte() : text.ender);
}

// Notes the place and text of a number too large for single precision, for the diagnostic,
// before its separator is taken: the field began its bytes, and the byte that ended it, before
// the read position.
[[gnu::cold, gnu::noinline]] void number_too_large(const InputChannel& input, const Field& number) {
  const std::uint64_t back = number.size + (number.ender >= 0 ? 1 : 0);
  note_index_fault(input.bytes_taken() - back + 1,
                   std::string(number.view()) + " is too large for a single-precision number");
}

// True when a number's text holds no digit at all, so that it reads as 0 for want of a number.
bool holds_no_digit(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one number field into `value` and says how it ended; `numberless` is set for a text
// that holds no digit.
[[gnu::always_inline]] inline FieldEnd read_number(InputChannel& input, float& value,
                                                   bool& numberless) {
  first_byte_of_field(input);
  FieldBuffer buffer;
  // Tabs, quotes and every other byte are part of the number's text; the end of the data ends
  // the field normally, and so does a comma, with nothing more taken.
  const Field number = gather(input, buffer, EndsNumber{});
  // Before the separator, which may load the next block over the field's bytes.
  value = parse_single_before_zeros(number.view());
  // Zero and infinity of either sign, told by their bits: no comparison of floats, which must
  // allow for NaN. An infinity is what a number too large reads as, its fault left pending; the
  // diagnostic keeps the first place noted, so a later one in the record changes nothing.
  const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(value) << 1;
  if (magnitude == 0xFF000000u) [[unlikely]]
    number_too_large(input, number);
  const bool zero = magnitude == 0;
  numberless = zero && number.size > 0 && holds_no_digit(number.view());
  return number.ender == kFull ? FieldEnd::full : take_separator(input, number.ender);
}

// Names what the record broke, and notes an irregular one for the diagnostic.
// The notes of quoted texts with a line end and of numbers without a digit, a bit per field, come
// with it.
[[gnu::always_inline]] inline void finish_shape(RecordShape& shape, unsigned first_ends,
                                                unsigned quotes, unsigned numberless) {
  shape.line_end_quotes = static_cast<std::uint8_t>(quotes);
  shape.numberless_fields = static_cast<std::uint8_t>(numberless);
  shape.finish(first_ends);
  if (shape.irregularity != Irregularity::none) [[unlikely]]
    note_irregular_record(shape.first_byte, irregularity_words(shape.irregularity));
}

}  // namespace

bool index_at_end(ChannelSet& channels, int channel) {
  return channels.at_end_of_data(channel);
}

void read_text_field(ChannelSet& channels, int channel, Text& field) {
  bool holds_line_end = false;
  read_text(channels.input(channel), field, holds_line_end);
}

float read_number_field(ChannelSet& channels, int channel) {
  float value = 0;
  bool numberless = false;
  read_number(channels.input(channel), value, numberless);
  return value;
}

// Out of line: on its own the reader is compiled with its registers for itself, where inlined in
// the record loop it shared them with the fast path and the listing's writer (fewer instructions
// a record, for one call).
[[gnu::noinline]] void read_index_record(ChannelSet& channels, int channel, IndexRecord& record,
                                         RecordShape& shape) {
  // Each field reader asks for the channel; it cannot close within a record, so once is enough.
  InputChannel& input = channels.input(channel);
  shape.begin(input.bytes_taken() + 1);
  shape.irregularity = shape.at_line_start ? Irregularity::none : Irregularity::begins_inside_line;
  unsigned first_ends = 0;              // the first seven ends or-ed together
  unsigned quotes = 0, numberless = 0;  // the fields' notes as they come, given to the shape last
  try {
    // One loop for the eight fields, in file order. The fields are named as members of any
    // record: the tables are constants, not made a record. Unrolled, each field's reader is
    // inline with its field and place known, and the branch between text and number is gone.
    using R = IndexRecord;
    static constexpr Text R::*kTexts[] = {&R::dir_prefix, &R::dir_name,   &R::file_name,
                                          nullptr,        nullptr,        nullptr,
                                          nullptr,        &R::description};
    static constexpr float R::*kNumbers[] = {nullptr,    nullptr,       nullptr,  &R::aux_number,
                                             &R::length, &R::type_code, &R::date, nullptr};
#pragma GCC unroll 8
    for (int place = 0; place < RecordShape::kFields; ++place) {
      bool noted = false;  // a quoted text with a line end, or a number text without a digit
      FieldEnd end;
      if (kTexts[place] != nullptr) {
        end = read_text(input, record.*kTexts[place], noted);
        quotes |= static_cast<unsigned>(noted) << place;
      } else {
        end = read_number(input, record.*kNumbers[place], noted);
        numberless |= static_cast<unsigned>(noted) << place;
      }
      shape.ends[place] = end;
      if (place < RecordShape::kLastField) first_ends |= static_cast<unsigned>(end);
    }
  } catch (const RunError&) {
    // A record the data's end cuts short may be the damage that made it short: its ends are
    // looked at one by one.
    finish_shape(shape, static_cast<unsigned>(FieldEnd::not_read), quotes, numberless);
    throw;
  }
  finish_shape(shape, first_ends, quotes, numberless);
}

void read_index_record(ChannelSet& channels, int channel, IndexRecord& record) {
  RecordShape shape;
  read_index_record(channels, channel, record, shape);
}

}  // namespace vornak
