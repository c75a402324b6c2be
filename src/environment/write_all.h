// The one loop that writes bytes to a descriptor: an interrupted call is made again and a short
// write goes on with the rest. It uses only write() and errno, so the signal handlers use it too.
#pragma once

#include <string_view>

namespace vornak {

// What the loop does after each write() call.
enum class AfterWrite {
  go_on,            // nothing: safe in a signal handler
  end_if_signalled  // end the run there when an end signal has come (end_run_if_signalled)
};

// Writes all of `bytes` to `fd`. Returns 0, or the errno of the write that failed; a write that
// takes nothing counts as ENOSPC, the medium full.
int write_all(int fd, std::string_view bytes, AfterWrite after = AfterWrite::go_on);

}  // namespace vornak
