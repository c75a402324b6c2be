#include "conversion/number_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "conversion/digits.h"

namespace vornak {
namespace {

constexpr int kSignificantDigits = 16;

// 5^0 to 5^17: a significand (below 2^24) times any of them fits one 64-bit word.
constexpr std::uint64_t kPowersOfFive[] = {
    1u,         5u,          25u,         125u,         625u,          3125u,
    15625u,     78125u,      390625u,     1953125u,     9765625u,      48828125u,
    244140625u, 1220703125u, 6103515625u, 30517578125u, 152587890625u, 762939453125u};
constexpr int kFivesInWord = 17;
// A significand shifted up by at most this much fits one 64-bit word too.
constexpr int kTwosInWord = 40;
// The largest power of five a limb's factor takes (5^13 < 2^31).
constexpr int kFivesInFactor = 13;

// Eight decimal digits, which one word's store writes: the base of a limb below.
constexpr std::uint32_t kLimbBase = 100000000;

// The digits of a word without leading zeros, eight to a store; returns their count. `out` has
// room for 24.
std::size_t word_digits(std::uint64_t value, char* out) {
  std::uint32_t groups[2];  // the lower groups of eight, the last first
  std::size_t lower = 0;
  for (; value >= kLimbBase; value /= kLimbBase)
    groups[lower++] = static_cast<std::uint32_t>(value % kLimbBase);
  digit_words::EightDigits first = digit_words::eight_digits(static_cast<std::uint32_t>(value));
  digit_words::store(out, first.text >> (8 * first.leading_zeros));
  std::size_t n = 8 - first.leading_zeros;
  for (; lower > 0; n += 8)
    digit_words::store(out + n, digit_words::eight_digits(groups[--lower]).text);
  return n;
}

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
    constexpr auto kFactor = static_cast<std::uint32_t>(kPowersOfFive[kFivesInFactor]);
    for (; exponent >= kFivesInFactor; exponent -= kFivesInFactor) multiply(kFactor);
    if (exponent > 0) multiply(static_cast<std::uint32_t>(kPowersOfFive[exponent]));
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
  std::uint32_t limbs_[kLimbs];  // the first size_ are set
  std::size_t size_;
};

// The digits of significand * 2^twos * 5^fives, as DecimalNumber::digits writes them. Out of
// line: few values need more than a word.
[[gnu::noinline]] std::size_t digits_in_limbs(std::uint32_t significand, int twos, int fives,
                                              char* out) {
  DecimalNumber exact(significand);
  exact.multiply_by_power_of_two(twos);
  exact.multiply_by_power_of_five(fives);
  return exact.digits(out);
}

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
  // value = significand * 2^twos * 5^fives / 10^fives, one of them 0. For most values the
  // product fits one word; the limbs take any other.
  int twos = std::max(exponent2, 0), fives = std::max(-exponent2, 0);
  std::size_t count =
      twos <= kTwosInWord && fives <= kFivesInWord
          ? word_digits((std::uint64_t{significand} * kPowersOfFive[fives]) << twos, number.digits)
          : digits_in_limbs(significand, twos, fives, number.digits);
  int exponent10 = static_cast<int>(count) - 1 - fives;
  if (fives != 0 || exponent10 >= kSignificantDigits) {
    round_to_significant(number.digits, count, exponent10);
    count = kSignificantDigits;
  }
  number.count = static_cast<int>(count);
  number.point = exponent10 + 1;
  return true;
}

// Out of line, both: a listing writes a number's text only where its field overflows.
[[gnu::noinline]] std::size_t number_text(float value, char* out) {
  NumberDigits number;
  if (!number_digits(value, number)) {  // the text names what has no digits
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const char* name = (bits & 0x7FFFFF) != 0 ? " NAN " : (bits >> 31) != 0 ? "-INF " : " INF ";
    return put(out, 0, name, 5);
  }
  return number_text(number, out);
}

[[gnu::noinline]] std::size_t number_text(const NumberDigits& number, char* out) {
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
