#include <limits>

#include "environment/clock.h"

namespace vornak {

std::optional<std::time_t> source_date_epoch(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::time_t seconds = 0;
  for (const char* digit = value; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return std::nullopt;
    int next = *digit - '0';
    if (seconds > (std::numeric_limits<std::time_t>::max() - next) / 10) return std::nullopt;
    seconds = seconds * 10 + next;
  }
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
