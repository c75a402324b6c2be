// The error numbers with their words and the system's refusals they stand for, the place the run
// is at, the one failure path, and the words of the report that ends a run.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vornak {

// The step the run was at when it failed, as the report shows it after "pgm-ctr:". The numbers
// are part of the report's text: they never change.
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

// The error numbers a run can end with, by name; the table below gives each one's words.
namespace errors {
enum Number : int {
  value_out_of_range = 5,
  number_too_large = 6,
  out_of_memory = 7,
  division_by_zero = 11,
  field_of_other_kind = 13,
  out_of_text_space = 14,
  joined_text_too_long = 15,
  out_of_paper = 27,
  system_condition = 51,
  file_not_found = 53,
  channel_not_open_that_way = 54,
  channel_open_twice = 55,
  device_error = 57,
  disk_full = 61,
  index_ended = 62,
  empty_file_name = 64,
  too_many_open_files = 67,
  write_protected = 70,
  drive_not_ready = 71,
  media_error = 72,
  different_devices = 74,
  access_denied = 75,
  path_not_found = 76,
};
}  // namespace errors

// What the diagnostic and the errno mapping know of one error number.
struct ErrorEntry {
  errors::Number number;
  // The meaning in words, for a diagnostic with no file to name.
  std::string_view meaning;
  // The errno values that become this number (0 ends the list).
  std::array<int, 4> errnos;
  // A fault of the index itself: the diagnostic names the index and the place in it.
  bool index_fault = false;
};

// Every error number once, in rising order; an errno value stands for one number at most, and
// any errno not listed for 51.
inline constexpr std::array<ErrorEntry, 23> kErrorTable = {{
    {errors::value_out_of_range, "a value out of range", {}},
    {errors::number_too_large, "a number too large", {}, true},
    {errors::out_of_memory, "out of memory", {ENOMEM}},
    {errors::division_by_zero, "division by zero", {}},
    {errors::field_of_other_kind,
     "a number met a text field of the picture, or a text a number field",
     {}},
    {errors::out_of_text_space, "out of text space", {}},
    {errors::joined_text_too_long, "a joined text too long", {}},
    {errors::out_of_paper, "the printer is out of paper", {}},
    {errors::system_condition, "a condition of the system with no better number", {EBADF}},
    {errors::file_not_found, "file not found", {ENOENT}},
    {errors::channel_not_open_that_way, "a channel used in a way it was not opened for", {}},
    {errors::channel_open_twice, "a channel opened twice", {}},
    {errors::device_error, "device error", {ENXIO, ENODEV}},
    {errors::disk_full, "disk full", {ENOSPC, EDQUOT, EFBIG}},
    {errors::index_ended, "the index ended inside a record", {}, true},
    {errors::empty_file_name, "an empty file name", {}},
    {errors::too_many_open_files, "too many open files", {EMFILE, ENFILE}},
    {errors::write_protected, "the medium is write-protected", {EROFS}},
    {errors::drive_not_ready, "the drive is not ready", {ENOMEDIUM}},
    {errors::media_error, "a media error", {EIO}},
    {errors::different_devices, "the names lie on different devices", {EXDEV}},
    {errors::access_denied, "access denied", {EACCES, EPERM, EISDIR, ETXTBSY}},
    {errors::path_not_found,
     "a directory in the path does not exist",
     {ENOTDIR, ENAMETOOLONG, ELOOP}},
}};

// The entry of `number`, or null.
constexpr const ErrorEntry* find_error(int number) {
  for (const ErrorEntry& entry : kErrorTable)
    if (entry.number == number) return &entry;
  return nullptr;
}

// The error number that a POSIX errno value becomes (51 for any other).
constexpr int error_for_errno(int err) {
  if (err != 0)
    for (const ErrorEntry& entry : kErrorTable)
      for (int listed : entry.errnos)
        if (listed == err) return entry.number;
  return errors::system_condition;
}

// The error number that a refusal to create a file becomes: as error_for_errno, but ENOENT can
// only mean there that a directory of the path is missing (76).
constexpr int error_for_creating(int err) {
  return err == ENOENT ? errors::path_not_found : error_for_errno(err);
}

// Each number once, and each errno under one number only, so that every errno listed becomes
// the number it is listed under: the mapping does not hang on the order.
static_assert([] {
  for (std::size_t i = 0; i < kErrorTable.size(); ++i) {
    if (i > 0 && kErrorTable[i - 1].number >= kErrorTable[i].number) return false;
    for (int err : kErrorTable[i].errnos)
      if (err != 0 && error_for_errno(err) != kErrorTable[i].number) return false;
  }
  return true;
}());

// The error that ends the run, thrown by raise_error. The frame catches it, shows the report and
// ends the run; a step that tidies up on its way out (a channel half opened, a listing flushed
// before the report) catches it only to pass it on, and the check keeps it as its finding.
struct RunError {
  int number;
  Location location;
};

// A whole number's text: the sign place (a blank, or "-"), its digits, one trailing blank.
std::string whole_number_text(long value);

// "Error", the number's text, " at pgm-ctr:", the location's text: "Error 53  at pgm-ctr: 185 ".
std::string error_report_text(const RunError& error);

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

// The error that ends the run at the current location: `number`, or the pending numeric fault
// when one is pending (which is then cleared).
RunError run_error(int number);
// Ends the run with run_error(number). Never returns.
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

}  // namespace vornak
