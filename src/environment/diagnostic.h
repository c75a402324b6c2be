// The line for standard error after the report: which file, what went wrong in words, and for the
// index's own faults where in the file. The run gathers what it needs here as it goes (the system's
// refusals, the index's first fault, the screen's own failure); nothing of it is written before
// the console has been given back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "environment/errors.h"

namespace vornak {

inline constexpr const char kProgramName[] = "vornak-convert";

// The index's first fault: `byte` is the 1-based position in the index of the first byte of the
// field that failed (0: not known), `what` the reason in words. Later notes are ignored.
void note_index_fault(std::uint64_t byte, std::string_view what);

// The same for a fault met where the index's `data_size` bytes of data had ended: the place is
// the end, not a byte of the file.
void note_index_fault_at_end(std::uint64_t data_size, std::string_view what);

// An irregular record (one that does not line up with the index's lines) at 1-based `byte`,
// `what` its kind in words. The first is kept, and all are counted.
void note_irregular_record(std::uint64_t byte, std::string_view what);

// The name the index was really opened under (it may differ in case from the name asked for),
// and its descriptor: a copy of it is kept, so that the line of a fault is counted in the file
// the run read, whatever carries the index's name by then.
void note_index_file(std::string_view name, int descriptor);

// A refusal of the system: the errno value and the file it concerned. `reason` replaces the
// system's own words where they would mislead (a name that matches several files).
void note_system_refusal(int err, std::string_view file_name, std::string_view reason = {});

// The screen could not be written (standard output closed, full or gone).
void note_screen_fault(int err);

// Forgets everything noted: the state of a fresh run.
void reset_diagnostics();

// The line (with its line end) for a run that `error` ended.
std::string diagnostic_line(const RunError& error);
// The line that says the screen could not be shown, or nothing when it could.
std::string screen_fault_line();
// The fault as the check reports it: the file, the place and the reason, then the error's number
// and meaning in brackets (no line end).
std::string fault_finding(const RunError& error);
// The index's name as it was opened (or as it was asked for), printable.
std::string noted_index_name();
// 1437 as "1,437".
std::string with_thousands(std::uint64_t number);

// The lines that apply, to standard error: a complete run's irregular records (`error` null),
// or the error that ended it, after the screen's own fault.
void write_diagnostics(const RunError* error);

// The 1-based line of the byte at 1-based position `byte` of the file open at `descriptor`,
// counted by reading it again from its start without moving its offset (LF, or a CR not followed
// by LF, ends a line); 0 when it is not a regular file holding that byte's place.
std::uint64_t line_of_byte(int descriptor, std::uint64_t byte);

// False when `file_name` is there but not a regular file (a pipe, a device): reading it again,
// as line counting does, could take bytes from its reader or wait for ever.
bool may_read_again(const std::string& file_name);

}  // namespace vornak
