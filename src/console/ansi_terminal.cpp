#include "console/ansi_terminal.h"

#include <algorithm>

#include "console/cp437.h"

namespace vornak {
namespace {

// The palette numbers blue (1) and red (4) trade places, and so do cyan (3) and brown (6).
constexpr int terminal_colour(int palette) {
  return (palette & 1) << 2 | (palette & 2) | (palette & 4) >> 2;
}

// A number below 100, in decimal.
void append_number(std::string& out, int value) {
  if (value >= 10) out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

// At most 12 bytes: the string holds them in place, with nothing allocated.
std::string graphic_rendition(std::uint8_t attribute, bool colours) {
  const int colour = attribute & 0x7F;
  std::string out = "\x1b[0";
  // The program's everyday colours, light grey on black, are the terminal's own: a light theme
  // keeps its look. Without colours every cell is drawn so, only blinking kept. Bright white on
  // black, the title's colours, is the terminal's own bold foreground on its own background: no
  // fixed white-on-black strip on a light theme.
  if (colours && colour == 0x0F) {
    out += ";1";
  } else if (colours && colour != 0x07) {
    const int foreground = attribute & 0x0F;
    const int foreground_code = (foreground < 8 ? 30 : 90) + terminal_colour(foreground & 7);
    out += ';';
    append_number(out, foreground_code);
    out += ";4";
    append_number(out, terminal_colour(attribute >> 4 & 7));
  }
  out += (attribute & 0x80) != 0 ? ";5m" : "m";
  return out;
}

AnsiTerminal::AnsiTerminal(std::unique_ptr<TerminalPort> port, int shown_rows, bool colours)
    : port_(std::move(port)),
      shown_rows_(std::clamp(shown_rows, 1, Grid::kRows)),
      colours_(colours) {
  out_.reserve(8192);
  changed_first_.fill(kUnchanged);
  port_->write("\x1b[?25l");  // the cursor mark hidden
}

void AnsiTerminal::mark(int row, int first_column, int last_column) {
  if (row > shown_rows_) return;
  changed_first_[row] = static_cast<std::uint8_t>(std::min<int>(changed_first_[row], first_column));
  changed_last_[row] = static_cast<std::uint8_t>(std::max<int>(changed_last_[row], last_column));
}

void AnsiTerminal::stored(const Grid&, int row, int first_column, int count) {
  mark(row, first_column, first_column + count - 1);
}

void AnsiTerminal::scrolled(const Grid&) {
  // The rows are drawn again rather than scrolled by the terminal: a scroll would also move
  // whatever stands right of column 80 on a wider terminal.
  for (int row = 1; row < Grid::kRows; ++row) mark(row, 1, Grid::kColumns);
}

void AnsiTerminal::cleared(const Grid&) {
  if (!cleared_once_) {
    // The first screen takes the whole terminal: nothing of what stood there before is left
    // beside or below the grid.
    cleared_once_ = true;
    out_ += "\x1b[0m\x1b[2J";
    rendition_ = 0x07;
  }
  for (int row = 1; row <= Grid::kRows; ++row) mark(row, 1, Grid::kColumns);
}

void AnsiTerminal::operation_done(const Grid& grid, int cursor_row, int cursor_column) {
  for (int row = 1; row <= shown_rows_; ++row) {
    if (changed_last_[row] == 0) continue;
    draw(grid, row, changed_first_[row], changed_last_[row]);
    changed_first_[row] = kUnchanged;
    changed_last_[row] = 0;
  }
  if (beeps_ > 0) {
    out_.append(static_cast<std::size_t>(beeps_), '\a');
    beeps_ = 0;
    last_beep_ = port_->now();
  }
  move_cursor(std::min(cursor_row, shown_rows_), cursor_column);
  if (out_.empty()) return;
  port_->write(out_);
  out_.clear();
}

void AnsiTerminal::draw(const Grid& grid, int row, int first_column, int last_column) {
  move_cursor(row, first_column);
  const Cell* cell = grid.row(row) + (first_column - 1);
  for (int column = first_column; column <= last_column; ++column, ++cell) {
    // Without colours, attributes that differ only in colour are drawn alike.
    int shown = colours_ ? cell->attribute : (cell->attribute & 0x80) | 0x07;
    if (shown != rendition_) {
      out_ += graphic_rendition(cell->attribute, colours_);
      rendition_ = shown;
    }
    out_.append(kCp437Glyphs[cell->character].text());
  }
  // After the last column the terminal's cursor waits to wrap, at no cell to count on.
  at_column_ = last_column < Grid::kColumns ? last_column + 1 : 0;
}

void AnsiTerminal::move_cursor(int row, int column) {
  if (row == at_row_ && column == at_column_) return;
  out_ += "\x1b[";
  append_number(out_, row);
  out_ += ';';
  append_number(out_, column);
  out_ += 'H';
  at_row_ = row;
  at_column_ = column;
}

void AnsiTerminal::finish(const Grid& grid, int cursor_row, int cursor_column) {
  if (finished_) return;
  operation_done(grid, cursor_row, cursor_column);
  if (last_beep_) port_->sleep_until(*last_beep_ + kBeepLength);
  finished_ = true;
  at_row_ = 0;  // place the mark even if the cursor seems to be there already
  out_ += "\x1b[0m";
  move_cursor(std::min(cursor_row, shown_rows_), cursor_column);
  // What comes after the run (the shell's prompt, a diagnostic) starts on a line of its own.
  if (cursor_column > 1 || grid.text_width(cursor_row) != 0) out_ += "\r\n";
  out_ += "\x1b[?25h";
  port_->write(out_);
  out_.clear();
  port_->give_back();
}

}  // namespace vornak
