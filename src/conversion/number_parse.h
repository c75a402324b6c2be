// A number field's text made into a value, and the value made single precision.
//
// A text that starts with an ampersand is a 16-bit whole number in a radix the next letter picks
// (H hex, B binary, O or Q or no letter octal), its top bit the sign. Any other text is a decimal
// number in the usual form, with D or d also taken for the exponent's letter. The number ends
// where its form does, and whatever bytes come after count for nothing. The value is
// 0 for no digits at all, more than 18 digits, an exponent's letter without digits, an exponent
// past 324, an exponent that puts the point more than 306 places away, and a radix number past
// 16 bits. Nothing here raises an error.
#pragma once

#include <cstddef>
#include <string_view>

namespace vornak {

// The text's value before it is made single precision. `readable` bytes from the text's start
// may be loaded (at least its size: a field's buffer has room past the field), so that digits
// are read a word at a time; the bytes past the text count for nothing.
long double parse_number(std::string_view gathered, std::size_t readable);
inline long double parse_number(std::string_view gathered) {
  return parse_number(gathered, gathered.size());
}

// The value rounded to single precision, to nearest and to even on a tie. One that rounds past
// the largest finite float gives an infinity of its sign and leaves numeric fault 6 pending; one
// too small for a normal float becomes subnormal, or zero.
float round_to_single(long double value);

// The value a number field holds: round_to_single(parse_number(gathered, readable)).
float parse_single(std::string_view gathered, std::size_t readable);
inline float parse_single(std::string_view gathered) {
  return parse_single(gathered, gathered.size());
}

}  // namespace vornak
