/*
 * Keeps the run's location and at most one pending numeric fault in two unlocked globals, and
 * makes the thrown RunError from them. A recorded fault waits for check_numeric_fault or the next
 * run_error, where it displaces the number passed in.
 */
#include "environment/errors.h"

#include <utility>

#include "environment/diagnostic.h"

namespace vornak {

namespace {

Location location_now = Location::start_up;
int pending_fault = 0;

}  // namespace

Location current_location() {
  return location_now;
}
void set_location(Location where) {
  location_now = where;
}

RunError run_error(int number) {
  // With 6 pending, run_error(53) gives 6 and clears it, so the next error reports its own number.
  if (pending_fault != 0) number = std::exchange(pending_fault, 0);
  return RunError{number, location_now};
}

void raise_error(int number) {
  throw run_error(number);
}

void record_numeric_fault(int number) {
  if (pending_fault == 0) pending_fault = number;
}

void check_numeric_fault() {
  // The throw also clears the fault, since run_error takes it out.
  if (pending_fault != 0) raise_error(pending_fault);
}

int pending_numeric_fault() {
  return pending_fault;
}

std::string whole_number_text(long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

std::string error_report_text(const RunError& error) {
  return "Error" + whole_number_text(error.number) +
         " at pgm-ctr:" + whole_number_text(static_cast<long>(error.location));
}

void reset_error_state() {
  pending_fault = 0;
  location_now = Location::start_up;
  reset_diagnostics();
}

}  // namespace vornak
