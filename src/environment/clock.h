// Today's date: the one thing the program asks of the clock.
#pragma once

#include <ctime>
#include <optional>

namespace vornak {

struct Date {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date today() = 0;
};

// SOURCE_DATE_EPOCH's seconds since 1970 (decimal digits only), or none when it is unset, empty
// or anything else; a listing made with it can be made again byte for byte.
std::optional<std::time_t> source_date_epoch(const char* value);

// The machine's local date, or the UTC date of `fixed_time` when there is one.
class SystemClock final : public Clock {
 public:
  explicit SystemClock(std::optional<std::time_t> fixed_time = std::nullopt)
      : fixed_time_(fixed_time) {}
  Date today() override;

 private:
  std::optional<std::time_t> fixed_time_;
};

}  // namespace vornak
