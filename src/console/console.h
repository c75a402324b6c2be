// The text screen of 25 rows by 80 columns and the keyboard: the grid of character and attribute
// bytes, the cursor, the current colour, and the operations the program writes its screens with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console/terminal.h"

namespace vornak {

class Console {
 public:
  static constexpr int kRows = Grid::kRows, kColumns = Grid::kColumns;
  // The last row that scrolls; row 25 below it stays where it is.
  static constexpr int kScrollRows = 24;

  // Attribute 7, the cursor at row 1, column 1. Nothing is drawn.
  explicit Console(Terminal& terminal) : terminal_(terminal) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Every cell becomes a blank in the current attribute; the cursor goes to row 1, column 1.
  void clear_screen();
  // An omitted value keeps its current one. Out of range: error 5, and the cursor stays.
  void locate(std::optional<int> row, std::optional<int> column);
  // Foreground 0-15 clears blink, 16-31 sets it; background is taken modulo 8; the border is
  // accepted and shows nowhere. Out of range: error 5, and nothing changes.
  void set_color(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                 std::optional<int> border = std::nullopt);
  void set_attribute(std::uint8_t attribute) { attribute_ = attribute; }
  // put_text, after a new line first when the text would run past the last column; empty text
  // does nothing at all.
  void print_text(std::string_view text);
  // Writes the bytes at the cursor, control codes included, with no check of the room left.
  void put_text(std::string_view text);
  void new_line();
  // One key, 0 to 255, not echoed; the cursor does not move.
  int read_key() { return terminal_.read_key(grid_, row_); }
  // Waits out a sounding beep, shows the cursor mark at its cell and gives the terminal back.
  void finish() { terminal_.finish(grid_, row_, column_); }

  // The errno value of the first write to the screen that failed, or 0: the run goes on without
  // the screen.
  int screen_fault() const { return terminal_.screen_fault(); }

  std::uint8_t attribute() const { return attribute_; }
  std::uint8_t border() const { return border_; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  std::uint8_t character_at(int row, int column) const { return grid_.at(row, column).character; }
  std::uint8_t attribute_at(int row, int column) const { return grid_.at(row, column).attribute; }

 private:
  void write_bytes(std::string_view bytes);
  void write_cells(const unsigned char* bytes, int count);  // bytes == nullptr: blanks
  void perform_control(unsigned char code);
  void advance_line();
  void clear_grid();
  void move_to(int row, int column);
  void operation_done() { terminal_.operation_done(grid_, row_, column_); }

  Terminal& terminal_;
  Grid grid_;
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attribute_ = 7;
  std::uint8_t border_ = 0;
};

// The terminal of this process: the ANSI one when standard output is a terminal, TERM is set and
// not "dumb" and the terminal has at least 80 columns and 25 rows (without colour when NO_COLOR
// is set and not empty), the plain one otherwise. Keys come from standard input, in raw mode
// when it is a terminal; the cursor mark is hidden.
std::unique_ptr<Terminal> open_process_terminal();

}  // namespace vornak
