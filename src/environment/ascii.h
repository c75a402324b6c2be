// Names compared as an old disk compares them: the ASCII letters without regard to case, every
// other byte as it is.
#pragma once

namespace vornak {

inline char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace vornak
