#include "frame.h"

#include <cstdlib>
#include <new>

namespace vornak {

bool pass_start_up_checks(std::size_t working_memory) {
  void* room = std::malloc(working_memory);
  if (room == nullptr) return false;
  std::free(room);
  return true;
}

int run_to_the_end(Console& console, ChannelSet& channels, const std::function<void()>& program,
                   std::optional<RunError>* ended_by) {
  int status = 0;
  auto end_with = [&](RunError error) {
    // What the listing holds was made before the error: a refusal to take it came first.
    try {
      channels.flush_outputs();
    } catch (const RunError& write_error) {
      error = write_error;
    }
    // The report goes on a line of its own below the screen's text, in colour 7.
    console.set_attribute(7);
    console.new_line();
    console.put_text(error_report_text(error));
    status = error.number;
    if (ended_by != nullptr) *ended_by = error;
  };
  try {
    program();
  } catch (const RunError& error) {
    end_with(error);
  } catch (const std::bad_alloc&) {
    end_with(run_error(errors::out_of_memory));
  }
  channels.close_all_channels();
  console.finish();
  return status;
}

}  // namespace vornak
