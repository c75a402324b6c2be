// The bytes that give an index its shape, for the field readers and the fast path alike: quotes
// around a text, commas between fields, CR and LF at line ends, and the blanks and tabs the
// readers skip around a field.
#pragma once

#include <cstdint>

namespace vornak {

inline constexpr std::uint8_t kQuote = '"';
inline constexpr std::uint8_t kComma = ',';
inline constexpr std::uint8_t kCr = '\r';
inline constexpr std::uint8_t kLf = '\n';
inline constexpr std::uint8_t kBlank = ' ';
inline constexpr std::uint8_t kTab = '\t';

}  // namespace vornak
