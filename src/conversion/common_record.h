// The fast path for the common record.
//
// Nearly every record of a real index has one shape:
//
//     "prefix","name","file",aux,length,type,date,"description"<separator>
//
// three quoted texts each followed by a comma, four whole numbers of 1 to 9 digits each followed
// by a comma, a quoted description, then a line end (CR, CR LF, or an LF that no CR or LF
// follows), with nothing in between; the three texts and their quotes and commas within
// the record's first 60 bytes, the file name at most 14 bytes (so that the type letter stands at
// column 15 on the same line), the description at most 254, length and date below 10,000,000
// (so that they fit the entry line's seven places without the overflow form), and the record,
// and the first byte after it, within the block the channel has read. For such a record the
// field readers would assign the eight fields, and the writer would lay out the entry line
// through the picture; the fast path does neither, and writes the same bytes straight into the
// listing's block.
//
// How it reads the record, where it stands (the reader's real position is always the start of a
// record, outside any quote, so the first quote after an opening one closes it):
//
// - The record's first 128 bytes are compared with the double quote in one go, into two bit
//   masks: 16 bytes at a time (SSE2), or 64 where the machine has AVX-512. The quotes that open and
//   close the three texts are the first mask's lowest bits, taken off one by one; the description's
//   two quotes are the next ones, in either mask (one that ends further on is looked for 64 bytes
//   at a time). These places depend on nothing but the masks, and the masks of the next record are
//   made as soon as its first byte is known, before this record is checked and written: the two
//   overlap.
// - The commas between the texts are checked where they must stand. The bytes between the file
//   name's comma and the description's opening quote (8 to 40) are classified at once as commas
//   and as digits-or-commas: all must be either, and the commas must cut four runs of 1 to 9
//   digits.
// - The directory pair is compared, as its bytes stand (prefix, the three bytes "," and name),
//   with the last record's the fast path took: texts that hold no quote are the same pair
//   exactly when those bytes are the same.
//
// The channel's block has slack after its data, so all of these loads are in memory the channel
// owns; bits found past the data stand at or after its end, and fail the last check, that the
// record's separator and the byte after it are data. A length or date of up to seven digits
// without leading zeros is its own text in the line, right-aligned as it stands; any other goes
// through the one digit reader and the one digit writer (digits.h).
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

#include "environment/input_channel.h"
#include "environment/output_channel.h"
#include "environment/text.h"

namespace vornak {

// The directory pair of the last record, the one the heading rule compares with.
struct DirectoryPair {
  Text prefix;
  Text name;
  std::uint64_t changes = 0;  // heading blocks written, one at every change
};

// Whether a record's texts are looked at for line ends. Finding one costs every record a look at
// all its bytes, a sixth more work: the conversion does not, and the check does.
enum class LineEnds { not_looked_for, looked_for };

// What the masks of a record's bytes are made with: compares of 16 bytes (SSE2, which every
// x86-64 machine has), or of 64 (AVX-512), on the machines that have them; the listing is the
// same.
enum class Compares { sixteen_bytes, sixty_four_bytes };
// The widest this machine has.
Compares machine_compares();

// Takes the common records that stand at the input's read position, one after another, into
// the listing; how many it took (0: the first one is not common). Each ends its line, so the
// next record begins at a line start; called only where the first one does, it takes regular
// records alone, but where line ends are not looked for, a quoted text that holds one and is
// closed again before the record's commas: that record is taken, and not named as irregular.
std::size_t take_common_records(InputChannel& in, OutputChannel& out, DirectoryPair& last,
                                LineEnds line_ends, Compares compares);

}  // namespace vornak
