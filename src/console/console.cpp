/*
 * Carries out the screen operations on a grid in memory and reports each change to the terminal.
 * Bytes to print are split into control codes and stretches of cells; a stretch that fills its row
 * moves on through advance_line(). The private steps never call operation_done(), so a public
 * operation that writes or moves calls it once, with the final cursor. leaving_row() comes before
 * the old row's cells or the cursor change, so the terminal can still read that row.
 */
#include "console/console.h"

#include <algorithm>

#include "environment/errors.h"

namespace vornak {
namespace {

constexpr unsigned char kBeep = 7, kTab = 9, kLineFeed = 10, kHome = 11, kFormFeed = 12,
                        kReturn = 13, kRight = 28, kLeft = 29, kUp = 30, kDown = 31;
constexpr int kTabWidth = 8;

// Other low values, such as 8 and 27, are not control codes here and are stored as cells.
constexpr bool is_control_code(unsigned char byte) {
  return byte == kBeep || (byte >= kTab && byte <= kReturn) || (byte >= kRight && byte <= kDown);
}

}  // namespace

void Console::clear_screen() {
  clear_grid();
  operation_done();
}

// The only way onto row 25: the cursor codes and line advances stop at row 24.
void Console::locate(std::optional<int> row, std::optional<int> column) {
  int new_row = row.value_or(row_);
  int new_column = column.value_or(column_);
  if (new_row < 1 || new_row > kRows || new_column < 1 || new_column > kColumns)
    raise_error(errors::value_out_of_range);
  move_to(new_row, new_column);
  operation_done();
}

void Console::set_color(std::optional<int> foreground, std::optional<int> background,
                        std::optional<int> border) {
  auto outside = [](std::optional<int> value, int last) {
    return value.has_value() && (*value < 0 || *value > last);
  };
  if (outside(foreground, 31) || outside(background, 15) || outside(border, 15))
    raise_error(errors::value_out_of_range);
  int attribute = attribute_;
  // Bit 4 of the foreground becomes the blink bit 7: from attribute 7, foreground 20 gives 0x84,
  // and background 9 then gives 0x94.
  if (foreground) attribute = (attribute & 0x70) | (*foreground & 0x0F) | (*foreground & 16) << 3;
  if (background) attribute = (attribute & 0x8F) | (*background & 7) << 4;
  attribute_ = static_cast<std::uint8_t>(attribute);
  if (border) border_ = static_cast<std::uint8_t>(*border);
}

void Console::print_text(std::string_view text) {
  if (text.empty()) return;
  // At column 79 two bytes still fit (78 + 2 = 80), three do not. Control codes count as bytes
  // too.
  if (static_cast<std::size_t>(column_ - 1) + text.size() > kColumns) advance_line();
  put_text(text);
}

void Console::put_text(std::string_view text) {
  write_bytes(text);
  operation_done();
}

void Console::new_line() {
  advance_line();
  operation_done();
}

void Console::write_bytes(std::string_view bytes) {
  auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = next + bytes.size();
  while (next != end) {
    if (is_control_code(*next)) {
      perform_control(*next++);
      continue;
    }
    // The bytes up to the next control code, as far as the row has room.
    const auto* row_end = next + std::min<std::ptrdiff_t>(end - next, kColumns + 1 - column_);
    // Never empty, so the loop always advances: the byte at `next` is no control code and the
    // column is at most 80 here.
    const auto* stretch_end = std::find_if(next, row_end, is_control_code);
    write_cells(next, static_cast<int>(stretch_end - next));
    next = stretch_end;
  }
}

// Stores `count` cells from the cursor on, never past the row's last column, then wraps when the
// cursor has passed it.
void Console::write_cells(const unsigned char* bytes, int count) {
  Cell* cell = grid_.row(row_) + (column_ - 1);
  for (int i = 0; i < count; ++i) cell[i] = Cell{bytes ? bytes[i] : std::uint8_t{' '}, attribute_};
  // Reported before the wrap, which changes the row and column and may scroll the cells.
  terminal_.stored(grid_, row_, column_, count);
  column_ += count;
  if (column_ > kColumns) advance_line();
}

void Console::perform_control(unsigned char code) {
  switch (code) {
    case kBeep:
      terminal_.beep();
      break;
    case kTab:
      // Blanks overwrite the cells up to the next stop: from column 78, 8 - 77 % 8 = 3 blanks fill
      // the row and wrap.
      write_cells(nullptr, kTabWidth - (column_ - 1) % kTabWidth);
      break;
    case kLineFeed:
    // Each is a whole line advance, so a return and line feed pair moves two lines.
    case kReturn:
      advance_line();
      break;
    case kHome:
      move_to(1, 1);
      break;
    case kFormFeed:
      clear_grid();
      break;
    case kRight:
      if (column_ < kColumns)
        ++column_;
      else if (row_ < kScrollRows)
        move_to(row_ + 1, 1);
      break;
    case kLeft:
      if (column_ > 1)
        --column_;
      else if (row_ > 1)
        move_to(row_ - 1, kColumns);
      break;
    case kUp:
      if (row_ > 1) move_to(row_ - 1, column_);
      break;
    case kDown:
      if (row_ < kScrollRows) move_to(row_ + 1, column_);
      break;
  }
}

// To column 1 of the next row; on rows 24 and 25 rows 1 to 24 scroll up and the cursor stands
// on row 24. Row 25 never scrolls.
void Console::advance_line() {
  terminal_.leaving_row(grid_, row_, true);
  column_ = 1;
  if (row_ < kScrollRows) {
    ++row_;
    return;
  }
  // From the top down, so that each row is copied before it is overwritten.
  for (int row = 1; row < kScrollRows; ++row)
    std::copy_n(grid_.row(row + 1), kColumns, grid_.row(row));
  std::fill_n(grid_.row(kScrollRows), kColumns, Cell{' ', attribute_});
  row_ = kScrollRows;
  terminal_.scrolled(grid_);
}

void Console::clear_grid() {
  terminal_.leaving_row(grid_, row_, false);
  for (int row = 1; row <= kRows; ++row)
    std::fill_n(grid_.row(row), kColumns, Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
  terminal_.cleared(grid_);
}

void Console::move_to(int row, int column) {
  if (row != row_) terminal_.leaving_row(grid_, row_, false);
  row_ = row;
  column_ = column;
}

}  // namespace vornak
