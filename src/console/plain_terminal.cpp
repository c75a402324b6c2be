/*
 * Writes the screen as lines of UTF-8 text without colours, a row at a time as the cursor leaves
 * it, before a key is awaited, and at the end.
 */
#include "console/plain_terminal.h"

#include "console/cp437.h"

namespace vornak {

PlainTerminal::PlainTerminal(std::unique_ptr<TerminalPort> port) : port_(std::move(port)) {
  // Room for 80 glyphs of up to 3 bytes and the line feed.
  line_.reserve(Grid::kColumns * 3 + 1);
}

void PlainTerminal::leaving_row(const Grid& grid, int row, bool by_line_advance) {
  // A line advance sends even an unwritten row, which keeps blank lines.
  if (by_line_advance || row_written_) emit(grid, row);
}

int PlainTerminal::read_key(const Grid& grid, int cursor_row) {
  if (row_written_) emit(grid, cursor_row);
  return read_key_through(*port_);
}

void PlainTerminal::finish(const Grid& grid, int cursor_row, int) {
  if (finished_) return;
  finished_ = true;
  if (row_written_) emit(grid, cursor_row);
  port_->give_back();
}

void PlainTerminal::emit(const Grid& grid, int row) {
  const Cell* cells = grid.row(row);
  const int width = grid.text_width(row);
  line_.clear();
  for (int column = 0; column < width; ++column)
    line_ += kCp437Glyphs[cells[column].character].text();
  line_ += '\n';
  port_->write(line_);
  row_written_ = false;
}

}  // namespace vornak
