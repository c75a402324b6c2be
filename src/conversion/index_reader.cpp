#include "conversion/index_reader.h"

#include <cstddef>
#include <string_view>

#include "conversion/number_parse.h"
#include "environment/errors.h"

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

// A field's bytes as they are gathered. Filled in place and never allocated.
struct FieldBuffer {
  char bytes[kFieldBuffer];
  std::size_t size = 0;

  bool full() const { return size == kFieldBuffer; }
  void append(int byte) { bytes[size++] = static_cast<char>(byte); }
  std::string_view view() const { return std::string_view(bytes, size); }
};

// Skips blanks (and only blanks) and returns the field's first byte; the data may not end first.
int first_byte_of_field(Channel& channel) {
  int byte = channel.read_byte();
  while (byte == kBlank) byte = channel.read_byte();
  if (byte == kEnd) raise_error(kDataEnded);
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

}  // namespace

bool index_at_end(ChannelSet& channels, int channel) {
  return channels.at_end_of_data(channel);
}

void read_text_field(ChannelSet& channels, int channel, Text& field) {
  Channel& input = channels.input(channel);
  FieldBuffer buffer;
  int byte = first_byte_of_field(input);
  // The byte that ended the field, or none when the buffer filled first: then nothing more is
  // taken and the following bytes begin the next field.
  int ender = kEnd;
  if (byte == kQuote) {
    // Quoted: everything up to the next double quote; there is no escape.
    while (!buffer.full()) {
      byte = input.read_byte();
      if (byte == kEnd) raise_error(kDataEnded);
      if (byte == kQuote) {
        ender = byte;
        break;
      }
      buffer.append(byte);
    }
  } else {
    // Unquoted: up to a comma or line end; blanks, tabs and later quotes are part of it.
    for (;;) {
      if (byte == kComma || byte == kCr || byte == kLf) {
        ender = byte;
        break;
      }
      buffer.append(byte);
      if (buffer.full()) break;
      byte = input.read_byte();
      if (byte == kEnd) raise_error(kDataEnded);
    }
  }
  if (ender != kEnd) take_separator(input, ender);
  // Keeping room for a full field means refilling the text never allocates.
  field.reserve(kFieldBuffer);
  field.assign(buffer.view());
}

float read_number_field(ChannelSet& channels, int channel) {
  Channel& input = channels.input(channel);
  FieldBuffer buffer;
  int byte = first_byte_of_field(input);
  // Tabs, quotes and every other byte are part of the number's text; the end of the data ends
  // the field normally.
  while (byte != kComma && byte != kBlank && byte != kCr && byte != kLf && byte != kEnd) {
    buffer.append(byte);
    if (buffer.full()) break;
    byte = input.read_byte();
  }
  if (!buffer.full() && byte != kComma && byte != kEnd) take_separator(input, byte);
  return round_to_single(parse_number(buffer.view()));
}

void read_index_record(ChannelSet& channels, int channel, IndexRecord& record) {
  read_text_field(channels, channel, record.dir_prefix);
  read_text_field(channels, channel, record.dir_name);
  read_text_field(channels, channel, record.file_name);
  record.aux_number = read_number_field(channels, channel);
  record.length = read_number_field(channels, channel);
  record.type_code = read_number_field(channels, channel);
  record.date = read_number_field(channels, channel);
  read_text_field(channels, channel, record.description);
}

}  // namespace vornak
