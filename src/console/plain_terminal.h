// The screen where there is no terminal to draw on (a pipe, a file, a "dumb" or narrow terminal):
// no control sequences at all. Each screen row becomes one line of plain text, without its
// trailing blanks, when the cursor leaves it by a line advance, or leaves it (or waits for a key,
// or the run ends) after something was written on it. A log of a run reads like its screens.
#pragma once

#include <memory>
#include <string>

#include "console/terminal.h"
#include "console/terminal_port.h"

namespace vornak {

class PlainTerminal final : public Terminal {
 public:
  explicit PlainTerminal(std::unique_ptr<TerminalPort> port);

  // A scroll or a clear shows nothing here, and a beep, with no control codes, rings no bell.
  void stored(const Grid&, int, int, int) override { row_written_ = true; }
  void leaving_row(const Grid& grid, int row, bool by_line_advance) override;
  int read_key(const Grid& grid, int cursor_row) override;
  void finish(const Grid& grid, int cursor_row, int cursor_column) override;
  int screen_fault() const override { return port_->write_fault(); }

 private:
  void emit(const Grid& grid, int row);

  std::unique_ptr<TerminalPort> port_;  // its own, so the terminal is never copied
  std::string line_;
  bool row_written_ = false;  // the cursor's row holds text not yet emitted
  bool finished_ = false;
};

}  // namespace vornak
