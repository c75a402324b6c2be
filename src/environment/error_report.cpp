/*
 * Builds the report's words from a RunError; whole_number_text's trailing blank meets the one
 * before "at", hence two blanks there.
 */
#include "environment/error_report.h"

namespace vornak {

std::string whole_number_text(long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

std::string error_report_text(const RunError& error) {
  return "Error" + whole_number_text(error.number) +
         " at pgm-ctr:" + whole_number_text(static_cast<long>(error.location));
}

}  // namespace vornak
