// Error numbers, the two platform tables that produce them, and the one failure path.
#pragma once

#include <cstdint>

namespace vornak {

// Where the run was when it failed: each place that can fail has its own fixed number, which the
// error report shows after "pgm-ctr:".
enum class Location : std::uint16_t {
  start_up = 100,
  banner_screen = 110,
  key_wait = 120,
  conversion_screen = 130,
  open_index = 185,
  open_listing = 190,
  title = 200,
  index_end_test = 210,
  read_record = 220,
  check_after_record = 230,
  directory_heading = 240,
  entry_line = 250,
  check_at_type_letter = 255,
  check_after_entry = 260,
  close_index = 270,
  close_listing = 280,
  completion_message = 290,
};

// How a failing step ends the run: raise_error throws this, and only the program's entry catches
// it, to show the report and end the run.
struct RunError {
  int number;
  Location location;
};

// The place the run is at now; raise_error reports it.
Location current_location();
void set_location(Location where);

// Sets a location for the life of a scope and puts the previous one back afterwards.
class LocationScope {
 public:
  explicit LocationScope(Location where) : previous_(current_location()) { set_location(where); }
  ~LocationScope() { set_location(previous_); }
  LocationScope(const LocationScope&) = delete;
  LocationScope& operator=(const LocationScope&) = delete;

 private:
  Location previous_;
};

// Ends the run with the report of `number`, or of the pending numeric fault when one is pending
// (which is then cleared). Never returns.
[[noreturn]] void raise_error(int number);

// Leaves a numeric fault (5, 6 or 11) pending, unless one already is: the first fault stays.
void record_numeric_fault(int number);
// Raises the pending numeric fault, if any.
void check_numeric_fault();
// The pending fault's number, or 0.
int pending_numeric_fault();
// Forgets the pending fault, the location and what the diagnostic noted: the state of a fresh
// run.
void reset_error_state();

// The platform's file error codes (as DOS numbered them) and the error numbers they become.
int error_for_platform_code(int code);
// Critical errors of the disk or device itself and the error numbers they become.
int error_for_critical_code(int code);
// POSIX errno values, mapped through the two tables above (ENOSPC and EDQUOT: disk full, 61).
int error_for_errno(int err);
// The same for a refusal to create a file, where ENOENT can only mean that a directory of the
// path is missing (76).
int error_for_creating(int err);

}  // namespace vornak
