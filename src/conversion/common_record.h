// The fast path for the common record.
//
// Nearly every record of a real index has one shape:
//
//     "prefix","name","file",aux,length,type,date,"description"<separator>
//
// three quoted texts each followed by a comma, four whole numbers of 1 to 9 digits each followed
// by a comma, a quoted description, then a comma or a line end (CR, CR LF, or an LF that no CR
// or LF follows), with nothing in between; each text at most 254 bytes (the file name at most
// 14, so that the type letter stands at column 15 on the same line), length and date below
// 10,000,000 (so that they fit the entry line's seven places without the overflow form), and the
// record, and the first byte after it, within the block the channel has read. For such a record
// the field readers would assign the eight fields, and the writer would lay out the entry line
// through the picture; the fast path does neither, and writes the same bytes straight into the
// listing's block.
//
// How it finds the record: the block's bytes are marked once, 64 at a time, in a bit mask of its
// double quotes (SSE2 compares where the machine has them), a few kilobytes ahead of the walk.
// The walk starts at the reader's real position, which is always the start of a record, outside
// any quote: so the first quote after an opening one closes it, and the walk goes from quote to
// quote by counting trailing zero bits. (A parity of quotes from the block's start, as a CSV
// parser would keep, is no use here: an unquoted text may hold a quote, which opens nothing, and
// the field readers may have taken such a record a moment ago.) The commas and the separator are
// checked at the bytes where they must stand; the numbers' bytes, between the name and the
// description, are classified in one go as digits and commas. A length or date of up to seven
// digits without leading zeros is its own text in the line, right-aligned as it stands; any other
// goes through the one digit reader and the one digit writer (digits.h).
//
// Anything else, anywhere (another shape, a text or a number that does not fit, a record cut by
// the block's end, a listing block without room for the record's heading and line), is left to
// the field readers and the writer, exactly where it stands; the fast path picks up after it.
// The same rules of heading and line apply: a heading block when the directory pair differs from
// the last one, byte for byte. Nothing on the fast path can fail: every byte is in the block,
// every number is whole and small, and the listing's block has room, so no error can arise in a
// different place than on the general path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "environment/input_channel.h"
#include "environment/output_channel.h"
#include "environment/text.h"

namespace vornak {

// The directory pair of the last record, the one the heading rule compares with.
struct DirectoryPair {
  Text prefix;
  Text name;
};

class CommonRecords {
 public:
  // Takes the common records that stand at the input's read position, one after another, into
  // the listing; returns how many it took (0 when the first one is not common).
  std::size_t take(InputChannel& in, OutputChannel& out, DirectoryPair& last);

 private:
  void mark_through(std::size_t word);

  std::unique_ptr<std::uint64_t[]> quotes_;  // bit i of word w: byte 64 w + i is a quote
  std::size_t capacity_ = 0;                 // words allocated
  std::size_t words_ = 0;                    // words of the block now in the channel
  std::size_t marked_ = 0;                   // words marked for the block now in the channel
  const std::uint8_t* block_ = nullptr;
  std::uint64_t block_count_ = ~std::uint64_t{0};  // the channel's block that `marked_` is for
};

}  // namespace vornak
