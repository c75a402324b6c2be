#include <charconv>
#include <cstring>

#include "environment/clock.h"

namespace vornak {

std::optional<std::time_t> source_date_epoch(const char* value) {
  // Digits alone: no sign, no blank, nothing after them, and no more than a time_t holds.
  if (value == nullptr || *value < '0' || *value > '9') return std::nullopt;
  const char* end = value + std::strlen(value);
  std::time_t seconds = 0;
  const auto [stop, error] = std::from_chars(value, end, seconds);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return seconds;
}

Date SystemClock::today() {
  std::tm parts{};
  // A year too large for the calendar's int is no date: the local one stands instead.
  if (!fixed_time_ || gmtime_r(&*fixed_time_, &parts) == nullptr) {
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &parts);
  }
  return Date{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

}  // namespace vornak
