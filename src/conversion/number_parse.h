// The text of a number field turned into a value, and that value rounded to single precision.
//
// Two forms are read. A radix form starts with an ampersand: &H hex, &O or &Q or a bare & octal,
// &B binary, giving a 16-bit two's-complement whole number. Any other text is a decimal number:
// sign, digits, point, digits, then an optional exponent letter (E, e, D or d), sign and digits.
// Reading stops at the first byte that does not fit the form; a text that gives no value, or one
// beyond the limits of the form, gives 0. Nothing here is an error.
#pragma once

#include <string_view>

namespace vornak {

// The value of a number text before the rounding to single precision. Never fails. Takes the
// plain-integer fast path when it applies and the general path otherwise.
long double parse_number(std::string_view gathered);

// The general path alone: the same result as parse_number for every text.
long double parse_number_general(std::string_view gathered);

// Ten to the power k, for k from 0 to 306, with a 64-bit significand: exact up to 10^27 and
// rounded once, to nearest, beyond.
long double power_of_ten(int k);

// The nearest single-precision value, ties to even; a magnitude past the largest finite single
// value once rounded leaves numeric fault 6 pending and gives an infinity of the same sign.
// Values below the normal range become subnormal values or zero.
float round_to_single(long double value);

// A number field's value as it is held: round_to_single(parse_number(gathered)), with a fast path
// for signed whole numbers of up to 18 digits, which a 64-bit integer holds exactly and converts
// to single precision in one rounding, as the general path does.
float parse_single(std::string_view gathered);

}  // namespace vornak
