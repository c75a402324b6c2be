// The error a step ends the run with: the whole error, or its number alone.
#pragma once

#include <functional>
#include <optional>

#include "environment/errors.h"

namespace vornak::testing {

// The error, or none when the step comes back.
inline std::optional<vornak::RunError> run_error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const vornak::RunError& error) {
    return error;
  }
  return std::nullopt;
}

// The error's number, or 0 when the step comes back.
inline int error_of(const std::function<void()>& step) {
  const std::optional<vornak::RunError> error = run_error_of(step);
  return error ? error->number : 0;
}

}  // namespace vornak::testing
