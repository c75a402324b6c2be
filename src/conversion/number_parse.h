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

// The bytes that must be readable after a text given to the readers below: its digits are read
// a word at a time. The first of them must be none of the bytes a number's form is made of (no
// sign, digit, point or exponent letter), so that it ends every read at the text's end; zeros do
// that (a field's buffer has them), and so does the byte that ended the field in the index.
inline constexpr std::size_t kZerosAfterNumber = 8;

// The value of a text that kZerosAfterNumber such bytes follow, before it is made single
// precision.
long double parse_number_before_zeros(std::string_view text);

// The value rounded to single precision, to nearest and to even on a tie. One that rounds past
// the largest finite float gives an infinity of its sign and leaves numeric fault 6 pending; one
// too small for a normal float becomes subnormal, or zero.
float round_to_single(long double value);

// The value a number field holds: round_to_single of the value above.
float parse_single_before_zeros(std::string_view text);

}  // namespace vornak
