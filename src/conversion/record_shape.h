// The shape of the common record: three quoted texts each followed by a comma (their quotes
// within the first 64 bytes), four whole numbers of one to eight digits each followed by a comma
// (within 32 bytes), and a quoted description of at most 254 bytes followed by a comma or a line
// end, nothing in between. Found from where the quotes and commas stand, many bytes at a time;
// the field readers take such a record to the same fields and the same next byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornak {

// Bytes of data a shape is looked for in without a check of its own: the first texts' 64, the
// numbers' 32 after them, and the words their digits are read in.
inline constexpr std::size_t kShapeWindow = 128;

// Filled in whole when a shape is found, and left as it is made otherwise: the scanner's large
// arrays of shapes are not written before they are used.
struct RecordShape {
  const std::uint8_t* start;  // the record's first byte
  std::uint32_t length;       // its bytes, the separator after it included
  std::uint8_t text_at[4];    // the texts' first bytes, counted from the start
  std::uint8_t text_size[4];
  float numbers[4];
  // The record's entry line, when the scanner made it ahead; empty otherwise.
  const char* line;
  std::uint32_t line_size;
  // Set by the scanner: the record has its line made ahead, starts where the one found before it
  // ends, and has the same directory pair.
  bool continues_run;
};

// The shape of the record at `data`, of which `ready` bytes are the index's data (and the slack
// of the input block after them can be read). False when the record is not of the common shape
// or fewer than kShapeWindow bytes are ready: the field readers then take it.
bool find_record_shape(const std::uint8_t* data, std::size_t ready, RecordShape& shape);

// After a closing quote at `p`, where the separator rules take the common separators: a comma,
// or a line end (CR and the LFs after it; LF with one CR or LF after it and the LFs after that).
// The next field's first byte must be before `end` too: it decides where a line end stops.
// Returns the next field's first byte, or nullptr for every other case.
const std::uint8_t* after_common_separator(const std::uint8_t* p, const std::uint8_t* end);

}  // namespace vornak
