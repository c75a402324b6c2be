/*
 * Probes for memory before the run, then runs the program and turns a RunError into a report and
 * an exit status.
 */
#include "environment/run_frame.h"

#include <cstdlib>

#include "environment/error_report.h"

namespace vornak {

bool pass_start_up_checks(RunScreen& screen, std::size_t working_memory) {
  // The block is given straight back: this only tests that one request of this size succeeds, and
  // reserves nothing.
  void* room = std::malloc(working_memory);
  if (room == nullptr) {
    screen.put_text(kTooBigMessage);
    return false;
  }
  std::free(room);
  return true;
}

void report_error(RunScreen& screen, const RunError& error) {
  screen.set_attribute(7);
  screen.new_line();
  screen.put_text(error_report_text(error));
}

int run_to_the_end(RunScreen& screen, ChannelSet& channels, const std::function<void()>& program,
                   std::optional<RunError>* ended_by) {
  int status = 0;
  try {
    program();
  } catch (const RunError& error) {
    report_error(screen, error);
    status = error.number;
    if (ended_by != nullptr) *ended_by = error;
  }
  // Reached after a caught RunError too, so the report is on the screen before finish().
  channels.close_all_channels();
  screen.finish();
  return status;
}

}  // namespace vornak
