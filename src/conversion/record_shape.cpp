/*
 * Names the first rule a record broke, from how its fields ended, and gives the words for each
 * such name.
 */
#include "conversion/record_shape.h"

#include <array>

namespace vornak {

// The first field in reading order that breaks a rule decides: ends of comma, comma, line_end give
// fewer_fields at field 2, whatever follows.
Irregularity RecordShape::first_break() const {
  // A data end, the record complete, breaks nothing.
  for (int field = 0; field < kFields && ends[field] != FieldEnd::not_read; ++field) {
    const FieldEnd end = ends[field];
    // Tested before the ends, so a field with such a quote is named for it even when its end is
    // irregular too.
    if ((line_end_quotes >> field & 1) != 0) return Irregularity::quote_over_line_end;
    if (end == FieldEnd::comma && field == kLastField) return Irregularity::more_fields;
    if (end == FieldEnd::line_end && field != kLastField) return Irregularity::fewer_fields;
    if (end == FieldEnd::next_byte) return Irregularity::run_together;
    if (end == FieldEnd::full) return Irregularity::field_cut;
  }
  return Irregularity::none;
}

std::string_view irregularity_words(Irregularity kind) {
  // By kind, in the order of Irregularity.
  static constexpr std::array<std::string_view, kIrregularityKinds> kWords = {
      "a regular record",
      "more than eight fields on the line",
      "fewer than eight fields on the line",
      "a quoted text runs over a line end",
      "a field runs into the next with no comma between",
      "a field longer than the 255-byte field buffer, its rest read as the next field",
      "the record begins inside a line",
  };
  // The kind is the index, unchecked, so a new kind needs its words at the same place.
  return kWords[static_cast<std::size_t>(kind)];
}

}  // namespace vornak
