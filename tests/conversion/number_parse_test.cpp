#include "conversion/number_parse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "environment/errors.h"

namespace vornak {
namespace {

std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// The readers take a text with zeros after it, as a field's buffer holds one: any text is read
// from a copy that has them.
template <class Reader>
auto read_padded(std::string_view text, Reader reader) {
  std::string padded(text);
  padded.append(kZerosAfterNumber, '\0');
  return reader(std::string_view(padded.data(), text.size()));
}
long double parse_number(std::string_view text) {
  return read_padded(text, parse_number_before_zeros);
}
float parse_single(std::string_view text) {
  return read_padded(text, parse_single_before_zeros);
}

class NumberParseTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_error_state(); }
  void TearDown() override { reset_error_state(); }
};

struct NumberCase {
  std::string text;
  std::uint32_t single_bits;
};

void expect_cases(const std::vector<NumberCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(bits(round_to_single(parse_number(c.text))), c.single_bits);
    EXPECT_EQ(bits(parse_single(c.text)), c.single_bits);
    EXPECT_EQ(pending_numeric_fault(), 0);
  }
}

constexpr std::uint32_t kZero = 0x00000000;
constexpr std::uint32_t kNegativeZero = 0x80000000;

TEST_F(NumberParseTest, DecimalForm) {
  expect_cases({
      {"", kZero},
      {"0", kZero},
      {"-0", kNegativeZero},
      {"-0.000", kNegativeZero},
      {"-0E5", kNegativeZero},
      {"-", kZero},  // no digit: positive zero, sign or not
      {"+", kZero},
      {".", kZero},
      {"-.", kZero},
      {"-.E5", kZero},
      {"abc", kZero},
      {"\t5", kZero},
      {"\"5", kZero},
      {"+5", bits(5.0f)},
      {"-5", bits(-5.0f)},
      {"12abc", bits(12.0f)},
      {"1.5.2", bits(1.5f)},
      {".5", bits(0.5f)},
      {"5.", bits(5.0f)},
      {"5.E2", bits(500.0f)},
      {"12.5E-2", bits(0.125f)},
      {"1.5d3", bits(1500.0f)},
      {"1.5D3", bits(1500.0f)},
      {"2e2", bits(200.0f)},
      {"1E+05", bits(1e5f)},
      {"1e5x", bits(1e5f)},
      {"1E-0", bits(1.0f)},
      {"1E0000000000000000000000005", bits(1e5f)},  // leading zeros never pass 324
      {"3 4", bits(3.0f)},
  });
}

TEST_F(NumberParseTest, FormsBeyondTheirLimitsGiveZero) {
  expect_cases({
      {"1E", kZero},
      {"1E+", kZero},
      {"-1E-", kZero},
      {"E3", kZero},
      {"1E400", kZero},
      {"1E325", kZero},
      {"1E99999999999999999999", kZero},
      {"1E307", kZero},
      {"-1E307", kZero},
      {"1E-307", kZero},
      {"0.01E309", kZero},              // a scale of 307
      {"1234567890123456789", kZero},   // 19 digits
      {"0000000000000000001", kZero},   // leading zeros count
      {"1.000000000000000000", kZero},  // digits on both sides of the point count together
      {"-1234567890123456789", kZero},
  });
}

TEST_F(NumberParseTest, ScaleIsTheExponentLessTheFractionDigits) {
  // Exponents past 306 are fine while the scale is within -306 to 306, and the other way round.
  EXPECT_EQ(parse_number("0.1E307"), parse_number("1E306"));
  EXPECT_EQ(parse_number("0.01E308"), parse_number("1E306"));
  EXPECT_GT(parse_number("1E-306"), 0.0L);
  EXPECT_EQ(parse_number("1.0E-306"), 0.0L);  // a scale of -307
  EXPECT_EQ(parse_number("10E-307"), 0.0L);
  // Without an exponent part there is no range check; the scale is at most 18 fraction digits.
  EXPECT_EQ(parse_number(".000000000000000001"), 1e-18L);
  EXPECT_EQ(parse_number("000000000000000001"), 1.0L);  // 18 digits
}

TEST_F(NumberParseTest, WholeNumbersRoundToNearestTiesToEven) {
  expect_cases({
      {"16777215", 0x4b7fffff},
      {"16777216", 0x4b800000},
      {"16777217", 0x4b800000},  // tie, down to even
      {"16777218", 0x4b800001},
      {"16777219", 0x4b800002},  // tie, up to even
      {"-16777217", 0xcb800000},
      {"123456789", bits(123456792.0f)},
      {"99999999", bits(100000000.0f)},
      {"123456789012345678", 0x5bdb4da6},
      {"999999999999999999", 0x5d5e0b6b},
  });
}

TEST_F(NumberParseTest, SmallAndLargeMagnitudes) {
  expect_cases({
      {"1E-40", 0x000116c2},    // subnormal
      {"1E-45", 0x00000001},    // the smallest subnormal
      {"7.1E-46", 0x00000001},  // above half of it
      {"7E-46", kZero},         // below half of it
      {"-7E-46", kNegativeZero},
      {"1E-306", kZero},
      {"1.17549435E-38", 0x00800000},  // the smallest normal
      {"3.4028235E38", 0x7f7fffff},
      {"-3.4028235E38", 0xff7fffff},
      // Just below the point where rounding would pass the largest finite value.
      {"3.40282356779733661E38", 0x7f7fffff},
  });
}

TEST_F(NumberParseTest, ValueIsFormedWith64BitsBeforeRoundingToSingle) {
  // Just below a midpoint of two single values, this quotient rounds at 64 bits onto the
  // midpoint, which then goes to the even neighbour (…1e) rather than the nearer one (…1d).
  EXPECT_EQ(bits(round_to_single(parse_number(".500001758337020874"))), 0x3f00001eu);
  EXPECT_EQ(bits(round_to_single(parse_number(".500002056360244751"))), 0x3f000022u);
}

TEST_F(NumberParseTest, OverflowLeavesFaultSixPendingAndGivesInfinity) {
  for (std::string text : {"1E39", "0.1E307", "1E306", "3.40282356779733662E38"}) {
    SCOPED_TRACE(text);
    reset_error_state();
    float value = round_to_single(parse_number(text));
    EXPECT_TRUE(std::isinf(value) && value > 0);
    EXPECT_EQ(pending_numeric_fault(), 6);
  }
  reset_error_state();
  float negative = round_to_single(parse_number("-1E39"));
  EXPECT_TRUE(std::isinf(negative) && negative < 0);
  EXPECT_EQ(pending_numeric_fault(), 6);
}

TEST_F(NumberParseTest, OverflowStartsAtHalfAUnitAboveTheLargestSingle) {
  // 2^128 - 2^103 is the midpoint between the largest finite value and 2^128: a tie, and the
  // even neighbour is 2^128.
  constexpr long double kMidpoint = 0x1.ffffffp127L;
  EXPECT_EQ(bits(round_to_single(std::nextafter(kMidpoint, 0.0L))), 0x7f7fffffu);
  EXPECT_EQ(pending_numeric_fault(), 0);
  EXPECT_EQ(bits(round_to_single(-kMidpoint)), 0xff800000u);
  EXPECT_EQ(pending_numeric_fault(), 6);
}

TEST_F(NumberParseTest, RadixForm) {
  expect_cases({
      {"&HFF", bits(255.0f)},
      {"&hff", bits(255.0f)},
      {"&H1f", bits(31.0f)},
      {"&17", bits(15.0f)},
      {"&O17", bits(15.0f)},
      {"&o17", bits(15.0f)},
      {"&Q17", bits(15.0f)},
      {"&B101", bits(5.0f)},
      {"&b101", bits(5.0f)},
      {"&HFFFF", bits(-1.0f)},
      {"&H8000", bits(-32768.0f)},
      {"&H7FFF", bits(32767.0f)},
      {"&177777", bits(-1.0f)},
      {"&H00000000FF", bits(255.0f)},  // leading zeros never pass 65,535
      {"&H10000", kZero},
      {"&H10001", kZero},
      {"&H1FFFF", kZero},
      {"&200000", kZero},
      {"&B11111111111111111", kZero},
      {"&H", kZero},
      {"&", kZero},
      {"&8", kZero},  // not an octal digit
      {"&18", bits(1.0f)},
      {"&HFG", bits(15.0f)},
      {"&B102", bits(2.0f)},
      {"&Z", kZero},  // no radix letter: octal, and Z is no octal digit
      {"&-1", kZero},
      {"&H-1", kZero},
      {"&H 1", kZero},
      {"&HFF.5E3", bits(255.0f)},
  });
}

TEST_F(NumberParseTest, PowersOfTenAreRoundedOnceFromTheExactValue) {
  for (int k = 0; k <= 306; ++k) {
    std::string text = "1E" + std::to_string(k);
    EXPECT_EQ(parse_number(text), std::strtold(text.c_str(), nullptr)) << text;
  }
}

TEST_F(NumberParseTest, WholeNumbersAreExactUpToEighteenDigits) {
  std::vector<std::string> texts;
  auto add_around = [&](std::uint64_t centre, std::uint64_t span) {
    for (std::uint64_t v = centre > span ? centre - span : 0; v <= centre + span; ++v)
      texts.push_back(std::to_string(v));
  };
  for (int shift = 23; shift <= 59; ++shift) add_around(std::uint64_t{1} << shift, 300);
  add_around(999999999999999999ull, 50);  // 18 digits, then 19
  add_around(99999999, 50);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    texts.push_back(std::to_string((state >> 4) % (i % 2 ? 1000000000000000000ull : 100000000ull)));
  }
  std::size_t plain = texts.size();
  for (std::size_t i = 0; i < plain; i += 7) {
    texts.push_back("-" + texts[i]);
    texts.push_back("+" + texts[i]);
    texts.push_back("00" + texts[i]);
    texts.push_back("-0" + texts[i]);
    texts.push_back(texts[i] + "x");
  }
  for (const char* odd : {"", "-", "+", "-0", "+0", "0", "-000", "+-1", "1-", "&12"})
    texts.push_back(odd);

  for (const auto& text : texts) {
    // The digits eight at a time must give the value one digit at a time gives.
    long double expected = 0;
    std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
      expected = expected * 10 + (text[i] - '0');
    if (!text.empty() && text[0] == '-') expected = -expected;
    if (digits == 0 || digits > 18) expected = 0;  // what follows the digits here ends the number
    if (text == "&12") expected = 10;
    long double got = parse_number(text);
    ASSERT_TRUE(got == expected && std::signbit(got) == std::signbit(expected)) << text;
    ASSERT_EQ(bits(parse_single(text)), bits(round_to_single(expected))) << text;
  }
}

}  // namespace
}  // namespace vornak
