// A number field's text made into a value, and the value made single precision.
//
// There are two ways to write a number. After an ampersand it is a radix number: &H for hex,
// &B for binary, &O, &Q or nothing for octal, read as a 16-bit two's-complement whole number.
// Anything else is decimal: an optional sign, digits with an optional point, and an optional
// exponent (E, e, D or d, then an optional sign and digits). The first byte that does not fit
// ends the number; a text that makes no number, or one out of the form's range, is 0. None of
// this fails.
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

// The nearest single-precision value, ties to even. A magnitude that rounds past the largest
// finite single value leaves numeric fault 6 pending and gives an infinity of its sign; values
// below the normal range become subnormal values or zero.
float round_to_single(long double value);

// The value a number field holds: round_to_single(parse_number(gathered, readable)).
float parse_single(std::string_view gathered, std::size_t readable);
inline float parse_single(std::string_view gathered) {
  return parse_single(gathered, gathered.size());
}

}  // namespace vornak
