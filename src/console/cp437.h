// The display's 256 glyphs (code page 437) as UTF-8, for showing grid cells on a terminal, and
// the way back from a typed character to its code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vornak {

struct Glyph {
  std::uint8_t length;
  char bytes[3];
  std::string_view text() const { return {bytes, length}; }
};

// By code.
extern const std::array<Glyph, 256> kCp437Glyphs;

// The code whose glyph is `code_point`, or 0 when the display has no such glyph.
std::uint8_t code_for_code_point(char32_t code_point);

}  // namespace vornak
