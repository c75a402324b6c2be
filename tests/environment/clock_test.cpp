// The title's date: SOURCE_DATE_EPOCH read as whole seconds since 1970, dated in UTC.
#include "environment/clock.h"

#include <gtest/gtest.h>

namespace vornak {
namespace {

TEST(SourceDateEpochTest, OnlyDecimalSecondsAreATime) {
  struct Case {
    const char* value;
    std::optional<std::time_t> seconds;
  };
  const Case cases[] = {
      {"0", 0},
      {"1766620800", 1766620800},
      {"007", 7},
      {nullptr, std::nullopt},  // unset
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"1e9", std::nullopt},
      {"12abc", std::nullopt},
      {"99999999999999999999999", std::nullopt},  // beyond any time_t
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(source_date_epoch(c.value), c.seconds);
  }
}

TEST(SystemClockTest, AFixedTimeGivesItsUtcDate) {
  struct Case {
    std::time_t seconds;
    Date date;
  };
  const Case cases[] = {
      {0, {1970, 1, 1}},
      {1766620800, {2025, 12, 25}},      // midnight UTC
      {1766620800 - 1, {2025, 12, 24}},  // the second before
      {951782400, {2000, 2, 29}},        // a leap day
      {253402300799, {9999, 12, 31}},    // the last second of year 9999
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    Date date = SystemClock(c.seconds).today();
    EXPECT_EQ(date.year, c.date.year);
    EXPECT_EQ(date.month, c.date.month);
    EXPECT_EQ(date.day, c.date.day);
  }
}

}  // namespace
}  // namespace vornak
