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

// Room for the digits of a value's exact expansion while it is worked out (it needs 112).
constexpr std::size_t kNumberDigitsCapacity = 128;

// The digits the number text shows, before they are laid out: the sign, then all the digits of a
// whole value below 10^16 or 16 rounded ones (their trailing zeros kept), and how many of them
// stand before the point (0 or less: that many zeros after it come first). Zero is one digit
// "0", without a sign.
struct NumberDigits {
  bool negative;
  int count;
  int point;
  char digits[kNumberDigitsCapacity];
};

// Fills `number`; false, with nothing filled, for an infinity or a NaN, which have no digits.
bool number_digits(float value, NumberDigits& number);

// The number text of the value whose digits `number` holds, as number_text writes it.
std::size_t number_text(const NumberDigits& number, char* out);

}  // namespace vornak
