#include "environment/run_frame.h"

#include <cstdlib>

#include "environment/error_report.h"

namespace vornak {

bool pass_start_up_checks(Console& console, std::size_t working_memory) {
  void* room = std::malloc(working_memory);
  if (room == nullptr) {
    console.put_text(kTooBigMessage);
    return false;
  }
  std::free(room);
  return true;
}

void report_error(Console& console, const RunError& error) {
  console.set_attribute(7);
  console.new_line();
  console.put_text(error_report_text(error));
}

int run_to_the_end(Console& console, ChannelSet& channels, const std::function<void()>& program) {
  int status = 0;
  try {
    program();
  } catch (const RunError& error) {
    report_error(console, error);
    status = error.number;
  }
  channels.close_all_channels();
  console.finish();
  return status;
}

}  // namespace vornak
