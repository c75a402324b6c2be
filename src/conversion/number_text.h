// The number text of a single-precision value: the sign place (a blank, or "-"), the digits, and
// one trailing blank. Zero gives " 0 "; a whole value below 10^16 gives all its digits; any other
// value is rounded, ties to even, to 16 significant digits of its exact binary value and written
// with a point (" .5 ", " 2.5 ") or, below 0.1 and from 10^16 on, in the exponent form with three
// exponent digits (" 1.000000020040877E+020 ").
#pragma once

#include <cstddef>

namespace vornak {

// The longest number text is the exponent form: sign, 16 digits, point, "E+038", blank (24).
constexpr std::size_t kNumberTextCapacity = 32;

// Writes the number text into `out` (kNumberTextCapacity bytes) and returns its length.
std::size_t number_text(float value, char* out);

}  // namespace vornak
