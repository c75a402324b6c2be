// Picks the terminal for this process from what its standard output is.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/ansi_terminal.h"
#include "console/console.h"
#include "console/plain_terminal.h"
#include "console/posix_terminal_port.h"

namespace vornak {

std::unique_ptr<Terminal> open_process_terminal() {
  const char* kind = std::getenv("TERM");
  winsize size{};
  bool drawable = isatty(STDOUT_FILENO) && kind != nullptr && *kind != '\0' &&
                  std::strcmp(kind, "dumb") != 0 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
                  size.ws_col >= Grid::kColumns;
  if (!drawable) {
    return std::make_unique<PlainTerminal>(
        std::make_unique<PosixTerminalPort>(STDIN_FILENO, STDOUT_FILENO, ""));
  }
  int rows = size.ws_row == 0 ? Grid::kRows : std::min<int>(size.ws_row, Grid::kRows);
  return std::make_unique<AnsiTerminal>(
      std::make_unique<PosixTerminalPort>(STDIN_FILENO, STDOUT_FILENO, AnsiTerminal::kRestoreBytes),
      rows);
}

}  // namespace vornak
