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
};

// What the field readers saw of one record.
struct RecordShape {
  // In: whether the record begins at the start of a line. Out: whether the next one does.
  bool at_line_start = true;
  Irregularity irregularity = Irregularity::none;
  std::uint64_t first_byte = 0;  // the record's first byte in the index, 1-based
  // Number fields whose text holds no digit, so that they read as 0 (a bit per field, the
  // first field lowest).
  std::uint8_t numberless_fields = 0;

  // The field at 0-based place `field` ended with `end`; `holds_line_end` for a quoted text with
  // a line end inside it.
  void field_ended(int field, FieldEnd end, bool holds_line_end = false) {
    if (irregularity == Irregularity::none) irregularity = break_of(field, end, holds_line_end);
    if (field == kLastField) at_line_start = end == FieldEnd::line_end || end == FieldEnd::data_end;
  }

  static constexpr int kLastField = 7;

 private:
  static Irregularity break_of(int field, FieldEnd end, bool holds_line_end) {
    if (holds_line_end) return Irregularity::quote_over_line_end;
    switch (end) {
      case FieldEnd::comma:
        return field == kLastField ? Irregularity::more_fields : Irregularity::none;
      case FieldEnd::line_end:
        return field == kLastField ? Irregularity::none : Irregularity::fewer_fields;
      case FieldEnd::data_end:
        return Irregularity::none;  // the record is complete, or the next field ends the run
      case FieldEnd::next_byte:
        return Irregularity::run_together;
      case FieldEnd::full:
        return Irregularity::field_cut;
    }
    return Irregularity::none;
  }
};

}  // namespace vornak
