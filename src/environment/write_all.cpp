/*
 * Loops on write(), dropping what was taken from the front, until nothing is left or an error
 * stops it.
 */
#include "environment/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "environment/end_signals.h"

namespace vornak {

int write_all(int fd, std::string_view bytes, AfterWrite after) {
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    // Taken at once, as the signal check below may change errno.
    const int err = wrote < 0 ? errno : 0;
    if (after == AfterWrite::end_if_signalled) end_run_if_signalled();
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (err == EINTR) continue;
    return wrote == 0 ? ENOSPC : err;
  }
  return 0;
}

}  // namespace vornak
