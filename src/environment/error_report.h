// The words of the error report and of the start-up refusal. (The platform-version check has no
// counterpart here: every system this runs on passes it.)
#pragma once

#include <string>

#include "environment/errors.h"

namespace vornak {

// A whole number's text: the sign place (a blank, or "-"), its digits, one trailing blank.
std::string whole_number_text(long value);

// "Error", the number's text, " at pgm-ctr:", the location's text: "Error 53  at pgm-ctr: 185 ".
std::string error_report_text(const RunError& error);

inline constexpr const char kTooBigMessage[] = "Program too big to fit in memory";

}  // namespace vornak
