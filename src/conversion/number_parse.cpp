#include "conversion/number_parse.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "conversion/digits.h"
#include "environment/errors.h"

namespace vornak {
namespace {

// Values are formed with a 64-bit significand before the one rounding to single precision; the
// x87 extended format of long double is exactly that, which keeps results the same everywhere.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must carry a 64-bit significand");
static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE single precision");

constexpr std::size_t kMaxDigits = 18;
constexpr int kMaxExponent = 324;
constexpr int kMaxScale = 306;

// -------------------------------------------------------------------------------------------
// Powers of ten. Each 10^k is computed exactly at compile time as a big integer and rounded once,
// to nearest with ties to even, to a 64-bit significand; up to 10^27 that is exact (5^27 < 2^64).
// A product or quotient with one of them is therefore at most two roundings from the exact
// value, both at 64 bits, before the rounding to single precision.

// A whole number of up to 34 x 32 bits, enough for 10^306 (about 2^1017), low limb first.
struct BigNumber {
  std::array<std::uint32_t, 34> limbs{};
  int used = 1;

  constexpr std::uint32_t limb(int i) const { return i < used ? limbs[i] : 0; }
  constexpr void multiply_by_ten() {
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
      std::uint64_t t = std::uint64_t{limbs[i]} * 10 + carry;
      limbs[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs[used++] = static_cast<std::uint32_t>(carry);
  }
  constexpr int bit_length() const { return (used - 1) * 32 + std::bit_width(limbs[used - 1]); }
  constexpr bool bit(int position) const { return (limb(position / 32) >> (position % 32)) & 1u; }
  // The 64 bits from `position` upwards.
  constexpr std::uint64_t bits_from(int position) const {
    int word = position / 32;
    int offset = position % 32;
    std::uint64_t low = (std::uint64_t{limb(word + 1)} << 32 | limb(word)) >> offset;
    std::uint64_t high = offset == 0 ? 0 : std::uint64_t{limb(word + 2)} << (64 - offset);
    return low | high;
  }
  // Whether any bit below `position` is set.
  constexpr bool any_below(int position) const {
    int word = position / 32;
    for (int i = 0; i < word; ++i)
      if (limbs[i] != 0) return true;
    std::uint32_t mask = (std::uint32_t{1} << (position % 32)) - 1;
    return (limb(word) & mask) != 0;
  }
};

constexpr long double round_to_64_bits(const BigNumber& n) {
  int shift = n.bit_length() - 64;
  if (shift <= 0) return static_cast<long double>(n.bits_from(0));
  std::uint64_t significand = n.bits_from(shift);
  bool round_bit = n.bit(shift - 1);
  if (round_bit && (n.any_below(shift - 1) || (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++shift;
    }
  }
  // Scaled by 2^shift, exact: only powers of two are applied and the result stays in range.
  auto value = static_cast<long double>(significand);
  for (; shift >= 32; shift -= 32) value *= 4294967296.0L;
  for (; shift > 0; --shift) value *= 2.0L;
  return value;
}

constexpr auto kPowersOfTen = [] {
  std::array<long double, kMaxScale + 1> powers{};
  BigNumber n;
  n.limbs[0] = 1;
  for (long double& power : powers) {
    power = round_to_64_bits(n);
    n.multiply_by_ten();
  }
  return powers;
}();
static_assert(kPowersOfTen[27] == 1e27L, "10^27 is exact");

// -------------------------------------------------------------------------------------------

// A digit of the radix form: 0 to 9, then A (or a) to Z (or z) for 10 to 35; anything else is
// no digit in any radix.
constexpr int radix_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// The text after the ampersand.
long double parse_radix(const unsigned char* p, const unsigned char* end) {
  int radix = 8;
  if (p < end) {
    unsigned char letter = *p >= 'a' && *p <= 'z' ? static_cast<unsigned char>(*p - 32) : *p;
    if (letter == 'B') radix = 2;
    if (letter == 'H') radix = 16;
    if (letter == 'B' || letter == 'H' || letter == 'O' || letter == 'Q') ++p;
  }
  std::uint32_t value = 0;
  bool any_digit = false;
  for (; p < end; ++p) {
    int digit = radix_digit(*p);
    if (digit >= radix) break;
    value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
    if (value > 65535) return 0.0L;
    any_digit = true;
  }
  if (!any_digit) return 0.0L;
  // Read as 16-bit two's complement.
  return value >= 32768 ? static_cast<long double>(static_cast<int>(value) - 65536)
                        : static_cast<long double>(value);
}

// A decimal number's value, as its text gives it: the mantissa, its sign and the power of ten
// it is scaled by. A text that reads as 0 for want of a number gives a mantissa of 0.
struct Decimal {
  bool negative;
  std::uint64_t mantissa;
  int scale;
};

// Every read stops at the byte after the text, which is no sign, digit, point or letter.
// A sign is taken without a branch on whether there is one: numbers have one or not at random.
Decimal parse_decimal(const unsigned char* p) {
  const bool negative = *p == '-';
  p += negative || *p == '+';

  // Past 18 digits, leading zeros included, the result is 0; up to 18, uint64 holds them exactly.
  DigitRun whole = read_digits_before_zeros(p);
  p += whole.count;
  DigitRun fraction{0, 0};
  if (*p == '.') {
    ++p;
    fraction = read_digits_before_zeros(p);
    p += fraction.count;
  }
  constexpr Decimal kZero{false, 0, 0};
  std::size_t digits = whole.count + fraction.count;
  if (digits == 0 || digits > kMaxDigits) return kZero;
  std::uint64_t mantissa = whole.value * kWholePowersOfTen[fraction.count] + fraction.value;
  int fraction_digits = static_cast<int>(fraction.count);

  int scale = -fraction_digits;
  if (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd') {
    ++p;
    const bool exponent_negative = *p == '-';
    p += exponent_negative || *p == '+';
    // Leading zeros change nothing; past them, four digits are already too many.
    const unsigned char* digits_start = p;
    while (*p == '0') ++p;
    DigitRun exponent = read_digits_before_zeros(p);
    if (exponent.count == 0 && p == digits_start) return kZero;
    if (exponent.count > 3 || exponent.value > kMaxExponent) return kZero;
    int value = static_cast<int>(exponent.value);
    scale = (exponent_negative ? -value : value) - fraction_digits;
    if (scale < -kMaxScale || scale > kMaxScale) return kZero;
  }
  return {negative, mantissa, scale};
}

// At most 18 digits, below 2^63: converted as a signed word, without the fix-up an unsigned one
// needs for its top bit.
long double decimal_value(const Decimal& number) {
  long double magnitude = static_cast<long double>(static_cast<std::int64_t>(number.mantissa));
  if (number.scale > 0) magnitude *= kPowersOfTen[static_cast<std::size_t>(number.scale)];
  if (number.scale < 0) magnitude /= kPowersOfTen[static_cast<std::size_t>(-number.scale)];
  return number.negative ? -magnitude : magnitude;
}

}  // namespace

long double parse_number_before_zeros(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (*p == '&') return parse_radix(p + 1, p + text.size());
  return decimal_value(parse_decimal(p));
}

float parse_single_before_zeros(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (*p == '&') return round_to_single(parse_radix(p + 1, p + text.size()));
  const Decimal number = parse_decimal(p);
  if (number.scale != 0) return round_to_single(decimal_value(number));
  // A whole number is exact as the extended value, so that its one rounding to single precision
  // is the word's own conversion, with no extended arithmetic; it is far from an overflow.
  const float magnitude = static_cast<float>(static_cast<std::int64_t>(number.mantissa));
  return number.negative ? -magnitude : magnitude;
}

float round_to_single(long double value) {
  // Rounding to nearest gives an infinity of the value's sign from 2^128 - 2^103 on, half a unit
  // in the last place above the largest finite single value; a value read is always finite.
  const float single = static_cast<float>(value);
  if (std::isinf(single)) [[unlikely]]
    record_numeric_fault(errors::number_too_large);
  return single;
}

}  // namespace vornak
