// Picks the terminal for this process from what its standard output is.
#include <sys/ioctl.h>
#include <unistd.h>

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
  // A terminal that does not tell its height is taken to have room for the grid.
  bool drawable = isatty(STDOUT_FILENO) && kind != nullptr && *kind != '\0' &&
                  std::strcmp(kind, "dumb") != 0 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
                  size.ws_col >= Grid::kColumns && (size.ws_row == 0 || size.ws_row >= Grid::kRows);
  if (!drawable) {
    return std::make_unique<PlainTerminal>(
        std::make_unique<PosixTerminalPort>(STDIN_FILENO, STDOUT_FILENO, "", true));
  }
  const char* no_color = std::getenv("NO_COLOR");
  bool colours = no_color == nullptr || *no_color == '\0';
  return std::make_unique<AnsiTerminal>(
      std::make_unique<PosixTerminalPort>(STDIN_FILENO, STDOUT_FILENO, AnsiTerminal::kRestoreBytes),
      Grid::kRows, colours);
}

}  // namespace vornak
