// What the console asks of a screen and a keyboard. The console keeps the grid itself and tells
// the terminal what each operation changed; the terminal shows it, in one batch per operation.
#pragma once

#include <array>
#include <cstdint>

namespace vornak {

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
};

// 25 rows of 80 cells, addressed from row 1, column 1.
class Grid {
 public:
  static constexpr int kRows = 25, kColumns = 80;

  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
  Cell* row(int row) { return cells_[row - 1].data(); }
  const Cell* row(int row) const { return cells_[row - 1].data(); }
  // The columns of `row` up to its last one that shows more than a blank (codes 0 and 32).
  int text_width(int row) const {
    const Cell* cells = this->row(row);
    int width = kColumns;
    while (width > 0 && (cells[width - 1].character == ' ' || cells[width - 1].character == 0))
      --width;
    return width;
  }

 private:
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // The six notices below tell what the console changed; a terminal that has no use for one
  // leaves it as it is here.
  // Cells `first_column` .. `first_column + count - 1` of `row` have just been stored.
  virtual void stored(const Grid& /*grid*/, int /*row*/, int /*first_column*/, int /*count*/) {}
  // The cursor is about to leave `row`, or the row is about to be wiped by a clear;
  // `by_line_advance` when a line advance (a line end or the wrap) takes it away.
  virtual void leaving_row(const Grid& /*grid*/, int /*row*/, bool /*by_line_advance*/) {}
  // Rows 1 to 24 have just moved up by one; row 24 is blank.
  virtual void scrolled(const Grid& /*grid*/) {}
  // Every cell has just become a blank.
  virtual void cleared(const Grid& /*grid*/) {}
  virtual void beep() {}
  // One console operation is complete: what it changed becomes visible now.
  virtual void operation_done(const Grid& /*grid*/, int /*cursor_row*/, int /*cursor_column*/) {}
  // One key, 0 to 255, with the cursor on `cursor_row`.
  virtual int read_key(const Grid& grid, int cursor_row) = 0;
  // The end of the run: the terminal is given back. A second call does nothing.
  virtual void finish(const Grid& grid, int cursor_row, int cursor_column) = 0;
  // The errno value of the first write to the screen that failed, or 0.
  virtual int screen_fault() const { return 0; }
};

}  // namespace vornak
