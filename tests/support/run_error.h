// The error number a step ends the run with, or 0 when it comes back.
#pragma once

#include <functional>

#include "environment/errors.h"

namespace vornak::testing {

inline int error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const vornak::RunError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace vornak::testing
