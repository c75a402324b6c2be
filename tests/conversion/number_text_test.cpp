#include "conversion/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vornak {
namespace {

std::string text_of(float value) {
  char out[kNumberTextCapacity];
  return std::string(out, number_text(value, out));
}

float from_bits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

struct NumberTextCase {
  float value;
  const char* text;
};

TEST(NumberTextTest, GivesTheExactText) {
  const NumberTextCase cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},  // a negative zero counts as zero
      {1.0f, " 1 "},
      {-5.0f, "-5 "},
      {12345.0f, " 12345 "},
      {16777217.0f, " 16777216 "},                  // held as the nearest single value
      {9999999198822400.0f, " 9999999198822400 "},  // the largest whole value below 10^16
      {1e16f, " 1.000000027256422E+016 "},
      {1e20f, " 1.000000020040877E+020 "},
      {-1e20f, "-1.000000020040877E+020 "},
      {std::numeric_limits<float>::max(), " 3.402823466385289E+038 "},  // rounds up
      {0.5f, " .5 "},
      {2.5f, " 2.5 "},
      {-2.5f, "-2.5 "},
      {999999.5f, " 999999.5 "},
      {0.1f, " .1000000014901161 "},
      {0.3f, " .300000011920929 "},         // trailing zero of the 16 digits dropped
      {0.05f, " 5.000000074505806E-002 "},  // below 0.1: exponent form
      {0.0625f, " 6.25E-002 "},
      {0.001f, " 1.000000047497451E-003 "},
      // 17 exact digits ending in 5: ties go to the even digit, both ways.
      {1024.0001220703125f, " 1024.000122070312 "},
      {1024.0003662109375f, " 1024.000366210938 "},
      // Around the largest products that fit one 64-bit word: 2^24 - 1 times 2^40, then 2^64;
      // 2^24 - 1 times 5^17 (over 10^17), then times 5^18; 17 digits ending in 5, both sides.
      {from_bits(0x5F7FFFFF), " 1.844674297419792E+019 "},
      {from_bits(0x5F800000), " 1.844674407370955E+019 "},
      {from_bits(0x42FFFFFF), " 127.9999923706055 "},
      {from_bits(0x427FFFFF), " 63.99999618530273 "},
      {13109.0f / 131072.0f, " .1000137329101562 "},
      {2623.0f / 262144.0f, " 1.000595092773438E-002 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298464324817E-045 "},
      {-std::numeric_limits<float>::min(), "-1.175494350822288E-038 "},
      {std::numeric_limits<float>::infinity(), " INF "},
      {-std::numeric_limits<float>::infinity(), "-INF "},
      {std::numeric_limits<float>::quiet_NaN(), " NAN "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(c.value), c.text) << "value " << c.value;
  }
}

// The 16 significant digits, rounded ties to even from the exact binary value, written as this
// program writes them. The C library's "%.15e" is exact and rounds ties to even, so it serves as
// an independent source of the digits.
std::string expected_text(float value) {
  double exact = value;
  std::string sign = value < 0 ? "-" : " ";
  double magnitude = std::fabs(exact);
  char buffer[64];
  if (magnitude == std::floor(magnitude) && magnitude < 1e16) {
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    return sign + buffer + " ";
  }
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);  // d.ddddddddddddddde+XX
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 15);
  int exponent = std::atoi(buffer + 18);
  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
  };
  std::string body;
  if (exponent >= -1 && exponent <= 15) {
    std::string fraction = trim(digits.substr(static_cast<std::size_t>(exponent + 1)));
    body = digits.substr(0, static_cast<std::size_t>(exponent + 1));
    if (!fraction.empty()) body += "." + fraction;
  } else {
    std::string fraction = trim(digits.substr(1));
    body = digits.substr(0, 1) + (fraction.empty() ? "" : "." + fraction);
    std::snprintf(buffer, sizeof buffer, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    body += buffer;
  }
  return sign + body + " ";
}

TEST(NumberTextTest, DigitsAreThoseOfTheExactValue) {
  std::mt19937 random(20240305);
  for (int i = 0; i < 200000; ++i) {
    float value = from_bits(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value) || value == 0) continue;
    ASSERT_EQ(text_of(value), expected_text(value))
        << "bits " << std::bit_cast<std::uint32_t>(value);
  }
}

TEST(NumberTextTest, DigitsAreThoseOfTheExactValueWhereOneWordNoLongerHoldsThem) {
  // Every exponent from fractions of 2^-53 to wholes of 2^50, with the significands at both ends
  // of its range and some between: the products that just fit one word and those that just do
  // not, each rounded either way.
  std::mt19937 random(20251225);
  for (std::uint32_t biased = 97; biased <= 200; ++biased) {
    std::vector<std::uint32_t> significands;
    for (std::uint32_t low = 0; low < 16; ++low) {
      significands.push_back(low);
      significands.push_back(0x7FFFFF - low);
    }
    for (int i = 0; i < 64; ++i)
      significands.push_back(static_cast<std::uint32_t>(random()) & 0x7FFFFF);
    for (std::uint32_t significand : significands) {
      float value = from_bits((biased << 23) | significand);
      ASSERT_EQ(text_of(value), expected_text(value))
          << "bits " << std::bit_cast<std::uint32_t>(value);
    }
  }
}

}  // namespace
}  // namespace vornak
