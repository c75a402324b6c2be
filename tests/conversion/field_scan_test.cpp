/*
 * Checks the quote scan and the digit-run scan against answers worked out separately, over many
 * lengths and positions, with filler after the text standing in for whatever bytes follow it in a
 * real buffer.
 */
#include "conversion/field_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vornak {
namespace {

// The bytes with the scans' slack after them, filled with `after`.
std::vector<std::uint8_t> with_slack(const std::string& bytes, std::uint8_t after) {
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  data.resize(bytes.size() + kScanSlack, after);
  return data;
}

TEST(FindQuote, FindsTheFirstQuoteWithinTheCountOnly) {
  for (std::size_t count = 0; count <= 40; ++count) {
    for (std::size_t at = 0; at <= count + 20; ++at) {
      std::string bytes(count + 20, 'x');
      if (at < bytes.size()) bytes[at] = '"';
      if (at + 3 < bytes.size()) bytes[at + 3] = '"';  // a later quote does not count
      // Quotes fill the slack too, so a scan that reports a match at or past the count fails. With
      // count 5 and the first quote at 7, the answer must be 5, the count itself.
      auto data = with_slack(bytes, '"');
      std::size_t expected = at < count ? at : count;
      ASSERT_EQ(find_quote(data.data(), count), expected) << count << " " << at;
    }
  }
}

TEST(TakeDigitRun, CountsAndValuesEveryRunBeforeEveryByte) {
  for (std::size_t length = 0; length <= 9; ++length) {
    for (int ender = 0; ender < 256; ++ender) {
      std::string digits;
      for (std::size_t i = 0; i < length; ++i) digits.push_back(static_cast<char>('9' - i % 10));
      std::string bytes = digits + static_cast<char>(ender) + "\xFF\xFA\x2F";
      auto data = with_slack(bytes, 0xFF);
      DigitRun run = take_digit_run(data.data());
      // An ender that is itself a digit lengthens the run: length 3 with '5' gives count 4 and
      // value 9875. The count stops at eight, so length 9 gives 98765432 whatever the ender.
      std::size_t expected = 0;
      while (expected < 8 && expected < bytes.size() && bytes[expected] >= '0' &&
             bytes[expected] <= '9')
        ++expected;
      ASSERT_EQ(run.count, expected) << length << " " << ender;
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < expected; ++i) value = value * 10 + (bytes[i] - '0');
      ASSERT_EQ(run.value, value) << length << " " << ender;
    }
  }
  for (const char* text : {"00000000", "99999999", "00000001", "10000000", "0,", "07,"}) {
    auto data = with_slack(text, 0);
    DigitRun run = take_digit_run(data.data());
    // std::stoul stops at the comma, so "07," expects 7.
    EXPECT_EQ(run.value, std::stoul(text)) << text;
  }
}

}  // namespace
}  // namespace vornak
