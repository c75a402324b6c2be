#include "conversion/number_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "conversion/digits.h"

namespace vornak {
namespace {

constexpr int kSignificantDigits = 16;

// An unsigned whole number in limbs of eight decimal digits, least significant first, so that
// each limb is written in one word. It holds a single value's 24-bit significand times 5^149,
// the largest product the expansion needs (about 370 bits, 112 digits, 14 limbs).
class DecimalNumber {
 public:
  static constexpr std::size_t kLimbs = kNumberDigitsCapacity / 8;

  // A significand is below 2^24, which is one limb.
  explicit DecimalNumber(std::uint32_t value) : size_(1) { limbs_[0] = value; }

  // factor is at most 2^31, so a limb's product and carry stay within 64 bits.
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product % kLimbBase);
      carry = product / kLimbBase;
    }
    while (carry != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(carry % kLimbBase);
      carry /= kLimbBase;
    }
  }

  void multiply_by_power_of_two(int exponent) {
    for (; exponent >= 30; exponent -= 30) multiply(1u << 30);
    if (exponent > 0) multiply(1u << exponent);
  }

  void multiply_by_power_of_five(int exponent) {
    // 5^0 to 5^13, the largest power of five below 2^31.
    constexpr std::uint32_t kFives[] = {1,       5,        25,        125,       625,
                                        3125,    15625,    78125,     390625,    1953125,
                                        9765625, 48828125, 244140625, 1220703125};
    for (; exponent >= 13; exponent -= 13) multiply(kFives[13]);
    if (exponent > 0) multiply(kFives[exponent]);
  }

  // The decimal digits without leading zeros; returns their count. Each limb is stored as a
  // whole word, so `out` has room for eight digits a limb.
  std::size_t digits(char* out) const {
    digit_words::EightDigits first = digit_words::eight_digits(limbs_[size_ - 1]);
    digit_words::store(out, first.text >> (8 * first.leading_zeros));
    std::size_t n = 8 - first.leading_zeros;
    for (std::size_t i = size_ - 1; i-- > 0; n += 8)
      digit_words::store(out + n, digit_words::eight_digits(limbs_[i]).text);
    return n;
  }

 private:
  static constexpr std::uint32_t kLimbBase = 100000000;
  std::uint32_t limbs_[kLimbs];  // the first size_ are set
  std::size_t size_;
};

std::size_t put(char* out, std::size_t at, const char* text, std::size_t length) {
  std::memcpy(out + at, text, length);
  return at + length;
}

std::size_t trimmed_length(const char* digits, std::size_t length) {
  while (length > 0 && digits[length - 1] == '0') --length;
  return length;
}

// Writes 16 significant digits whose first digit stands at 10^exponent, in the positional form
// between 0.1 and 10^16 and in the exponent form outside it, after the sign already in out[0].
std::size_t write_rounded(const char* digits, int exponent, char* out) {
  std::size_t at = 1;
  if (exponent >= -1 && exponent < kSignificantDigits) {
    std::size_t whole = static_cast<std::size_t>(exponent + 1);
    at = put(out, at, digits, whole);
    std::size_t fraction = trimmed_length(digits + whole, kSignificantDigits - whole);
    if (fraction > 0) {
      out[at++] = '.';
      at = put(out, at, digits + whole, fraction);
    }
  } else {
    out[at++] = digits[0];
    std::size_t fraction = trimmed_length(digits + 1, kSignificantDigits - 1);
    if (fraction > 0) {
      out[at++] = '.';
      at = put(out, at, digits + 1, fraction);
    }
    out[at++] = 'E';
    out[at++] = exponent < 0 ? '-' : '+';
    unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    at += write_digits(magnitude, out + at, 3, '0');
  }
  out[at++] = ' ';
  return at;
}

// Rounds the exact digits to 16, ties to even; a carry out of the first digit raises the
// exponent. `digits` has room for 16 digits however few it holds.
void round_to_significant(char* digits, std::size_t count, int& exponent) {
  if (count <= kSignificantDigits) {
    std::memset(digits + count, '0', kSignificantDigits - count);
    return;
  }
  char next = digits[kSignificantDigits];
  bool beyond = false;
  for (std::size_t i = kSignificantDigits + 1; i < count && !beyond; ++i) beyond = digits[i] != '0';
  bool odd = (digits[kSignificantDigits - 1] - '0') % 2 != 0;
  bool up = next > '5' || (next == '5' && (beyond || odd));
  if (!up) return;
  int i = kSignificantDigits - 1;
  for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
  if (i >= 0) {
    ++digits[i];
  } else {
    digits[0] = '1';
    ++exponent;
  }
}

}  // namespace

bool number_digits(float value, NumberDigits& number) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t significand = bits & 0x7FFFFF;
  if (biased == 0xFF) return false;  // infinities and NaNs have no digits
  int exponent2 = biased == 0 ? -149 : biased - 150;
  if (biased != 0) significand |= 0x800000;
  if (significand == 0) {  // negative zero too
    number.negative = false;
    number.digits[0] = '0';
    number.count = 1;
    number.point = 1;
    return true;
  }
  number.negative = (bits >> 31) != 0;

  // value = significand * 2^exponent2. With the significand made odd, a negative exponent means
  // a fraction, and value = significand * 5^k / 10^k exactly (k = -exponent2).
  if (exponent2 < 0) {
    int shift = std::min(std::countr_zero(significand), -exponent2);
    significand >>= shift;
    exponent2 += shift;
  }
  DecimalNumber exact(significand);
  int point_from_right = 0;
  if (exponent2 >= 0) {
    exact.multiply_by_power_of_two(exponent2);
  } else {
    point_from_right = -exponent2;
    exact.multiply_by_power_of_five(point_from_right);
  }
  std::size_t count = exact.digits(number.digits);
  int exponent10 = static_cast<int>(count) - 1 - point_from_right;
  if (point_from_right != 0 || exponent10 >= kSignificantDigits) {
    round_to_significant(number.digits, count, exponent10);
    count = kSignificantDigits;
  }
  number.count = static_cast<int>(count);
  number.point = exponent10 + 1;
  return true;
}

std::size_t number_text(float value, char* out) {
  NumberDigits number;
  if (!number_digits(value, number)) {  // the text names what has no digits
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const char* name = (bits & 0x7FFFFF) != 0 ? " NAN " : (bits >> 31) != 0 ? "-INF " : " INF ";
    return put(out, 0, name, 5);
  }
  return number_text(number, out);
}

std::size_t number_text(const NumberDigits& number, char* out) {
  out[0] = number.negative ? '-' : ' ';
  // Digits that all stand before the point, as a whole value below 10^16 has them, are written
  // as they are (with 16 rounded ones, the point's form would write the same).
  if (number.point == number.count) {
    std::size_t at = put(out, 1, number.digits, static_cast<std::size_t>(number.count));
    out[at++] = ' ';
    return at;
  }
  return write_rounded(number.digits, number.point - 1, out);
}

}  // namespace vornak
