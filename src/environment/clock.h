// Today's local date: the one thing the program asks of the clock.
#pragma once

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

// The machine's local date.
class SystemClock final : public Clock {
 public:
  Date today() override;
};

}  // namespace vornak
