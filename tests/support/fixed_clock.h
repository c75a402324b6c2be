// A clock that gives one date, 5 March 2024 unless a test sets another, whenever it is asked.
#pragma once

#include "environment/clock.h"

namespace vornak::testing {

class FixedClock final : public vornak::Clock {
 public:
  Date date{2024, 3, 5};
  Date today() override { return date; }
};

}  // namespace vornak::testing
