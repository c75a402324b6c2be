// The line for standard error after the report: which file, what went wrong in words, and for the
// index's own faults where in the file. The run gathers what it needs here as it goes (the system's
// refusals, the index's first fault, the screen's own failure); nothing of it is written before
// the console has been given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "environment/errors.h"

namespace vornak {

inline constexpr const char kProgramName[] = "vornak-convert";

// The index's first fault: `byte` is the 1-based position in the index of the first byte of the
// field that failed (0: not known), `what` the reason in words. Later notes are ignored.
void note_index_fault(std::uint64_t byte, std::string_view what);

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
// Both lines, as they apply, to standard error. `error` is null after a complete run.
void write_diagnostics(const RunError* error);

// The 1-based line of the byte at 1-based position `byte` of the file open at `descriptor`,
// counted by reading it again from its start without moving its offset (LF, or a CR not followed
// by LF, ends a line); 0 when it is not a regular file holding that byte's place.
std::uint64_t line_of_byte(int descriptor, std::uint64_t byte);

// The error number's meaning in words, for a report without a file to name.
std::string_view error_meaning(int number);

}  // namespace vornak
