// The shape of a regular record, and the ways a damaged one breaks it.
//
// A regular record begins at the start of a line, its first seven fields each end with a comma,
// its eighth ends with a line end (or the end of the data), and no quoted text in it holds a line
// end. The reader does not need any of this: a record that breaks it is read all the same, its
// fields simply running on. But a record that breaks it is almost always damage (a field lost or
// doubled, a quote never closed), and the records after it stop lining up with the lines, so the
// reader notes what each record broke, where it already knows how each field ended.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vornak {

// What an irregular record broke first. A record that begins inside a line is named for that
// alone: it is what follows the damage, not the damage.
enum class Irregularity : std::uint8_t {
  none,
  more_fields,          // the eighth field ends with a comma: the next record begins in the line
  fewer_fields,         // a field before the eighth ends with a line end
  quote_over_line_end,  // a quoted text holds a line end: its quote was not closed on its line
  run_together,         // a field ends with neither: bytes after a closing quote, or in a number
  field_cut,            // a field fills the 255-byte buffer: its rest is read as the next field
  begins_inside_line,   // the last record did not end with a line end
};
inline constexpr int kIrregularityKinds = 7;

// The words for each kind, as the diagnostics and the check print them.
std::string_view irregularity_words(Irregularity kind);

// How a field ended: the byte after it, as the field readers take it.
enum class FieldEnd : std::uint8_t {
  comma,
  line_end,
  data_end,   // the end of the index's data
  next_byte,  // no separator: the next field begins at the next byte
  full,       // the field buffer filled first
  not_read,   // the field has not been read (yet)
};

// What the field readers saw of one record.
struct RecordShape {
  static constexpr int kFields = 8;
  static constexpr int kLastField = kFields - 1;

  // In: whether the record begins at the start of a line. Out: whether the next one does.
  bool at_line_start = true;
  Irregularity irregularity = Irregularity::none;
  std::uint64_t first_byte = 0;  // the record's first byte in the index, 1-based
  // Number fields whose text holds no digit, so that they read as 0 (a bit per field, the
  // first field lowest).
  std::uint8_t numberless_fields = 0;
  // Quoted texts that hold a line end, a bit per field.
  std::uint8_t line_end_quotes = 0;
  // How each field ended, as the readers go.
  FieldEnd ends[kFields];

  // A record begins at the byte `byte`, none of its fields read (the notes come with finish).
  void begin(std::uint64_t byte) {
    first_byte = byte;
    std::memset(ends, static_cast<int>(FieldEnd::not_read), sizeof ends);
  }
  // Names what the record broke, from the fields read so far; says whether the next record
  // begins a line. `first_ends` is the first seven ends or-ed together, as the reader has them in
  // hand (a comma being 0, it is 0 when all are commas): the regular record is told at once,
  // seven commas, then a line end, without a load of the ends just stored a byte at a time. Any
  // other value has the ends looked at one by one.
  void finish(unsigned first_ends) {
    static_assert(static_cast<int>(FieldEnd::comma) == 0);
    const FieldEnd last = ends[kLastField];
    at_line_start = last == FieldEnd::line_end || last == FieldEnd::data_end;
    if (first_ends == 0 && at_line_start && line_end_quotes == 0 &&
        irregularity == Irregularity::none) [[likely]]
      return;
    if (irregularity == Irregularity::none) irregularity = first_break();
  }

 private:
  Irregularity first_break() const;
};

}  // namespace vornak
