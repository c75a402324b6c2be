// A terminal pane's cells: read back from what `tmux capture-pane -p -e -N` prints, or drawn by a
// test as the screen it expects, and compared row by row as text, foregrounds and backgrounds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornak::testing {

// A cell left in the terminal's own colour, not in one of the 16 palette colours.
inline constexpr int kTerminalDefault = -1;
// A foreground in the terminal's own colour, drawn bold.
inline constexpr int kTerminalBold = -2;

struct PaneCell {
  std::string glyph = " ";  // one character, as UTF-8
  int foreground = kTerminalDefault;
  int background = kTerminalDefault;
};

class PaneScreen {
 public:
  // A pane of blanks in the terminal's own colours.
  PaneScreen(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  // The capture's rows, one a line; its colour sequences carry over from one row to the next,
  // and the blanks at the end of a row left in the terminal's own colours may be missing.
  static PaneScreen from_capture(std::string_view capture, int columns, int rows) {
    PaneScreen screen(columns, rows);
    Rendition rendition;
    int row = 1, column = 1;
    std::size_t at = 0;
    while (at < capture.size() && row <= rows) {
      unsigned char byte = static_cast<unsigned char>(capture[at]);
      if (byte == '\n') {
        ++row;
        column = 1;
        ++at;
      } else if (byte == 0x1b && at + 1 < capture.size() && capture[at + 1] == '[') {
        std::size_t end = capture.find_first_of(
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
        if (end == std::string_view::npos) break;
        if (capture[end] == 'm') rendition.apply(capture.substr(at + 2, end - at - 2));
        at = end + 1;
      } else {
        std::size_t length = 1;
        while (at + length < capture.size() &&
               (static_cast<unsigned char>(capture[at + length]) & 0xC0) == 0x80)
          ++length;
        if (column <= columns) {
          PaneCell& cell = screen.at(row, column);
          cell.glyph = std::string(capture.substr(at, length));
          cell.foreground = rendition.foreground();
          cell.background = rendition.background;
        }
        ++column;
        at += length;
      }
    }
    return screen;
  }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  PaneCell& at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  const PaneCell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }

  // Writes ASCII `text` from `row`, `column` in palette colours.
  void put(int row, int column, std::string_view text, int foreground, int background = 0) {
    for (char c : text) {
      PaneCell& cell = at(row, column++);
      cell.glyph = std::string(1, c);
      cell.foreground = foreground;
      cell.background = background;
    }
  }
  // Blanks rows 1 to `rows`, columns 1 to `columns`, in palette colours.
  void clear(int columns, int rows, int foreground, int background) {
    for (int row = 1; row <= rows; ++row)
      put(row, 1, std::string(columns, ' '), foreground, background);
  }

  std::string text(int row) const {
    std::string joined;
    for (int column = 1; column <= columns_; ++column) joined += at(row, column).glyph;
    return joined;
  }
  // One character a cell: the palette colour as a hex digit, '.' for the terminal's own colour,
  // 'B' for its own foreground in bold.
  std::string foregrounds(int row) const { return colour_row(row, &PaneCell::foreground); }
  std::string backgrounds(int row) const { return colour_row(row, &PaneCell::background); }

 private:
  // The state that the select-graphic-rendition sequences set, as the terminal numbers its
  // colours (1 red, 4 blue, ...); bold makes the first eight foregrounds bright.
  struct Rendition {
    int foreground_code = kTerminalDefault;
    int background = kTerminalDefault;
    bool bold = false;

    int foreground() const {
      if (bold && foreground_code == kTerminalDefault) return kTerminalBold;
      return bold && foreground_code >= 0 && foreground_code < 8 ? foreground_code + 8
                                                                 : foreground_code;
    }
    void apply(std::string_view parameters) {
      std::vector<int> numbers{0};
      for (char c : parameters) {
        if (c == ';' || c == ':') {
          numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
          numbers.back() = numbers.back() * 10 + (c - '0');
        }
      }
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        int n = numbers[i];
        if (n == 0) *this = Rendition{};
        if (n == 1) bold = true;
        if (n == 22) bold = false;
        if (n >= 30 && n <= 37) foreground_code = palette(n - 30);
        if (n >= 90 && n <= 97) foreground_code = palette(n - 90) + 8;
        if (n == 39) foreground_code = kTerminalDefault;
        if (n >= 40 && n <= 47) background = palette(n - 40);
        if (n >= 100 && n <= 107) background = palette(n - 100) + 8;
        if (n == 49) background = kTerminalDefault;
        if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
          int indexed = numbers[i + 2] < 16 ? palette(numbers[i + 2] & 7) + (numbers[i + 2] & 8)
                                            : 100 + numbers[i + 2];  // matches no palette colour
          (n == 38 ? foreground_code : background) = indexed;
          i += 2;
        } else if ((n == 38 || n == 48) && i + 1 < numbers.size() && numbers[i + 1] == 2) {
          (n == 38 ? foreground_code : background) = 100;  // a direct colour: no palette colour
          i += 4;
        }
      }
    }
    // The terminal's colour order and the palette's differ in red and blue, cyan and brown.
    static int palette(int terminal) {
      return (terminal & 1) << 2 | (terminal & 2) | (terminal & 4) >> 2;
    }
  };

  std::string colour_row(int row, int PaneCell::*colour) const {
    std::string digits;
    for (int column = 1; column <= columns_; ++column) {
      int value = at(row, column).*colour;
      digits += value == kTerminalDefault  ? '.'
                : value == kTerminalBold   ? 'B'
                : value >= 0 && value < 16 ? "0123456789abcdef"[value]
                                           : '?';
    }
    return digits;
  }

  int columns_;
  int rows_;
  std::vector<PaneCell> cells_;
};

// Every row where the two screens differ, as the expected and the found text or colours; empty
// when they are the same.
inline std::string screen_differences(const PaneScreen& found, const PaneScreen& expected) {
  std::string report;
  auto compare = [&](int row, const char* what, const std::string& got, const std::string& want) {
    if (got == want) return;
    report += "row " + std::to_string(row) + " " + what + "\n  expected |" + want +
              "|\n     found |" + got + "|\n";
  };
  for (int row = 1; row <= expected.rows(); ++row) {
    compare(row, "text", found.text(row), expected.text(row));
    compare(row, "foregrounds", found.foregrounds(row), expected.foregrounds(row));
    compare(row, "backgrounds", found.backgrounds(row), expected.backgrounds(row));
  }
  return report;
}

}  // namespace vornak::testing
