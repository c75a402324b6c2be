// A screen row's characters as text, trailing blanks removed.
#pragma once

#include <string>

#include "console/console.h"
#include "console/terminal.h"

namespace vornak::testing {

inline std::string row_text(const Grid& grid, int row) {
  std::string text;
  for (int column = 1; column <= Grid::kColumns; ++column)
    text.push_back(static_cast<char>(grid.at(row, column).character));
  // In a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the text becomes
  // empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Reads the console as it stands now; the Grid form also serves a kept copy, such as
// QuietTerminal's at_key.
inline std::string row_text(const Console& console, int row) {
  std::string text;
  for (int column = 1; column <= Console::kColumns; ++column)
    text.push_back(static_cast<char>(console.character_at(row, column)));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace vornak::testing
