#include "conversion/digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vornak {
namespace {

struct ReadCase {
  std::string bytes;  // all of them readable; the run is looked for in the first `size`
  std::size_t size;
  std::size_t count;
  std::uint64_t value;  // checked where the run has at most 19 digits
};

// Each case's bytes stand in a heap block of exactly their length, so that a load past the
// readable bytes is an overflow the sanitizer build reports.
TEST(DigitsTest, ReadsTheRunAtTheStartOfTheSizeAndNothingPastTheReadableBytes) {
  const std::vector<ReadCase> cases = {
      // Fewer than 8 readable bytes: nothing is loaded past them.
      {"", 0, 0, 0},
      {"7", 1, 1, 7},
      {"1234567", 7, 7, 1234567},
      // 7, 8 and 9 digits, with room past the field and without.
      {"1234567,", 7, 7, 1234567},
      {"1234567,", 8, 7, 1234567},
      {"12345678", 8, 8, 12345678},
      {"12345678,", 9, 8, 12345678},
      {"123456789", 9, 9, 123456789},
      {"123456789,0000000", 10, 9, 123456789},
      // 19 digits, the most a 64-bit word holds exactly, and 20, whose value is not kept.
      {"1234567890123456789", 19, 19, 1234567890123456789u},
      {"9999999999999999999", 19, 19, 9999999999999999999u},
      {"12345678901234567890", 20, 20, 0},
      // Digits past the size do not belong to the run, though they are readable.
      {"1234567890123456", 0, 0, 0},
      {"1234567890123456", 3, 3, 123},
      {"1234567890123456", 7, 7, 1234567},
      {"1234567890123456", 9, 9, 123456789},
      {"1234567890123456", 15, 15, 123456789012345},
      // The bytes just below and above the digits, '/' and ':', end the run, in the first
      // word and in a later one; a run that starts with one of them is empty.
      {"123/5678", 8, 3, 123},
      {"123:5678", 8, 3, 123},
      {"/2345678", 8, 0, 0},
      {":2345678", 8, 0, 0},
      {"1234567/9", 9, 7, 1234567},
      {"12345678/9012345", 16, 8, 12345678},
      {"123456789:123456", 16, 9, 123456789},
      {"12/", 3, 2, 12},
      {"12:", 3, 2, 12},
      // A digit's low bits under a set top bit, and the highest byte, are no digits either.
      {"12\26545678", 8, 2, 12},
      {"1234567\3779", 9, 7, 1234567},
      {"\2602345678", 8, 0, 0},
      {"0000000000000000042", 19, 19, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bytes \"" + c.bytes + "\", size " + std::to_string(c.size));
    auto block = std::make_unique<unsigned char[]>(c.bytes.size());
    std::copy(c.bytes.begin(), c.bytes.end(), block.get());
    for (DigitRun run :
         {read_digits(block.get(), c.size, c.bytes.size()), read_digits(block.get(), c.size)}) {
      EXPECT_EQ(run.count, c.count);
      if (c.count <= 19) {
        EXPECT_EQ(run.value, c.value);
      }
    }
  }
}

struct WriteCase {
  std::uint64_t value;
  std::size_t width;
  char fill;
  std::string text;
};

TEST(DigitsTest, WritesTheLastDigitsInTheWidthWithTheFillBeforeThem) {
  const std::vector<WriteCase> cases = {
      // Width 0: just the digits, 1 to 20 of them.
      {0, 0, ' ', "0"},
      {7, 0, ' ', "7"},
      {1234567, 0, ' ', "1234567"},
      {12345678, 0, ' ', "12345678"},
      {100000000, 0, ' ', "100000000"},
      {123456789, 0, ' ', "123456789"},
      {1234567890123456789u, 0, ' ', "1234567890123456789"},
      {18446744073709551615u, 0, ' ', "18446744073709551615"},
      // Places before the digits take the fill, blanks or zeros.
      {0, 7, ' ', "      0"},
      {42, 7, ' ', "     42"},
      {42, 3, '0', "042"},
      {42, 9, ' ', "       42"},
      {42, 9, '0', "000000042"},
      {12345678, 9, ' ', " 12345678"},
      {7, 12, '0', "000000000007"},
      // Zeros inside nine digits are digits, whatever the fill.
      {100000000, 9, ' ', "100000000"},
      {100000007, 9, ' ', "100000007"},
      {999999999, 9, '0', "999999999"},
      // A width below the digit count keeps the last digits, their zeros too.
      {12345678, 3, ' ', "678"},
      {123456789, 7, ' ', "3456789"},
      {123456789, 8, ' ', "23456789"},
      {1000000005, 9, ' ', "000000005"},
      {1234567890, 9, '0', "234567890"},
      {12345678901234567890u, 19, ' ', "2345678901234567890"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value) + ", width " + std::to_string(c.width) +
                 ", fill '" + std::string(1, c.fill) + "'");
    std::string out(24, '#');
    std::size_t length = write_digits(c.value, out.data(), c.width, c.fill);
    EXPECT_EQ(out.substr(0, length), c.text);
    EXPECT_EQ(out.substr(length), std::string(24 - length, '#'));  // nothing past the text
  }
}

}  // namespace
}  // namespace vornak
