#include "conversion/record_shape.h"

namespace vornak {

Irregularity RecordShape::first_break() const {
  for (int field = 0; field < kFields && ends[field] != FieldEnd::not_read; ++field) {
    if ((line_end_quotes >> field & 1) != 0) return Irregularity::quote_over_line_end;
    switch (ends[field]) {
      case FieldEnd::comma:
        if (field == kLastField) return Irregularity::more_fields;
        break;
      case FieldEnd::line_end:
        if (field != kLastField) return Irregularity::fewer_fields;
        break;
      case FieldEnd::data_end:
      case FieldEnd::not_read:
        break;  // the record is complete, or the next field ends the run
      case FieldEnd::next_byte:
        return Irregularity::run_together;
      case FieldEnd::full:
        return Irregularity::field_cut;
    }
  }
  return Irregularity::none;
}

std::string_view irregularity_words(Irregularity kind) {
  switch (kind) {
    case Irregularity::none:
      return "a regular record";
    case Irregularity::more_fields:
      return "more than eight fields on the line";
    case Irregularity::fewer_fields:
      return "fewer than eight fields on the line";
    case Irregularity::quote_over_line_end:
      return "a quoted text runs over a line end";
    case Irregularity::run_together:
      return "a field runs into the next with no comma between";
    case Irregularity::field_cut:
      return "a field longer than the 255-byte field buffer, its rest read as the next field";
    case Irregularity::begins_inside_line:
      return "the record begins inside a line";
  }
  return "an irregular record";
}

}  // namespace vornak
