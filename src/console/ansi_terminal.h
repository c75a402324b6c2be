// A terminal that speaks the ECMA-48 / VT100 control sequences. The grid is drawn at its
// top-left on the normal screen, so the last screen stays in view after the run; the first clear
// of the grid clears the whole terminal, and rows past the terminal's height are not drawn. The
// cells an operation changed go out in one write when it is done, with the hidden cursor left
// at the cursor's cell, so that any end of the run shows the mark in the right place; the end
// leaves the terminal's cursor at the start of a line of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "console/terminal_port.h"

namespace vornak {

// The colour attribute as a select-graphic-rendition sequence: the palette's order (1 blue,
// 4 red, ...) mapped onto the terminal's (1 red, 4 blue, ...), 8 to 15 as the bright colours;
// light grey on black as the terminal's default colours and bright white on black as its bold.
// Without `colours`, every attribute is the default colours, blinking or not.
std::string graphic_rendition(std::uint8_t attribute, bool colours = true);

class AnsiTerminal final : public Terminal {
 public:
  // What gives the terminal back at any end: plain colours and the cursor mark shown.
  static constexpr std::string_view kRestoreBytes = "\x1b[0m\x1b[?25h";
  static constexpr auto kBeepLength = std::chrono::milliseconds(250);

  // `shown_rows`: how many of the 25 rows the terminal has room for; `colours` false draws no
  // colour (NO_COLOR). Hides the cursor mark.
  AnsiTerminal(std::unique_ptr<TerminalPort> port, int shown_rows, bool colours = true);
  // An end without finish(): the port, destroyed next, gives the modes back.
  ~AnsiTerminal() override {
    if (!finished_) port_->write(kRestoreBytes);
  }

  void stored(const Grid& grid, int row, int first_column, int count) override;
  void scrolled(const Grid& grid) override;
  void cleared(const Grid& grid) override;
  void beep() override { ++beeps_; }
  void operation_done(const Grid& grid, int cursor_row, int cursor_column) override;
  int read_key(const Grid&, int) override { return read_key_through(*port_); }
  void finish(const Grid& grid, int cursor_row, int cursor_column) override;
  int screen_fault() const override { return port_->write_fault(); }

 private:
  void mark(int row, int first_column, int last_column);
  void draw(const Grid& grid, int row, int first_column, int last_column);
  void move_cursor(int row, int column);

  std::unique_ptr<TerminalPort> port_;  // its own, so the terminal is never copied
  int shown_rows_;
  bool colours_;
  bool cleared_once_ = false;
  std::string out_;
  // Each row's changed columns since the last write; for a row unchanged, the first is past the
  // last column and the last is 0, so that a change widens them both.
  static constexpr std::uint8_t kUnchanged = Grid::kColumns + 1;
  std::array<std::uint8_t, Grid::kRows + 1> changed_first_{};
  std::array<std::uint8_t, Grid::kRows + 1> changed_last_{};
  int beeps_ = 0;
  std::optional<TerminalPort::Clock::time_point> last_beep_;
  // Where the terminal's cursor stands, and its colour; 0 and -1 when not known.
  int at_row_ = 0;
  int at_column_ = 0;
  int rendition_ = -1;
  bool finished_ = false;
};

}  // namespace vornak
