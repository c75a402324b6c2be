// The entry line of a plain record, as the entry picture lays it out: a name that fits before the
// type letter at column 15, whole length and date values from 0 to 9,999,999 (the digits right-
// aligned in seven places) and a description whose piece is not cut. The listing writer makes it
// in its block; the record scanner makes it ahead, in its own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornak {

inline constexpr std::size_t kLetterPlace = 14;  // the type letter's place, counted from 0
inline constexpr float kBinaryTypeCode = 8;      // the type code of a binary file: letter B
inline constexpr std::size_t kDigitPlaces = 7;
inline constexpr std::size_t kLengthPiece = 1 + kDigitPlaces + 1;
inline constexpr std::size_t kDatePiece = kDigitPlaces + 1;
inline constexpr std::size_t kLongestDescription = 254;
// The longest line from column 1, and the bytes past its end that making it may write over.
inline constexpr std::size_t kLongestPlainLine =
    kLetterPlace + 1 + kLengthPiece + kDatePiece + 1 + kLongestDescription + 2;
inline constexpr std::size_t kPlainLineSpill = 16;

inline bool is_plain_value(float value) {
  return value >= 0 && value < 10'000'000.0f &&
         value == static_cast<float>(static_cast<std::uint32_t>(value));
}

// True when a record's line from `column` (0-based) is a plain line: the name fits before the
// letter, the length and date are plain values, and the description's piece is not cut.
inline bool is_plain_line(std::size_t column, std::size_t name_size, float length, float date,
                          std::size_t description_size) {
  return column <= kLetterPlace && name_size <= kLetterPlace - column &&
         description_size <= kLongestDescription && is_plain_value(length) && is_plain_value(date);
}

// The line's bytes from `column` (0-based, at most the letter's place, with a name that fits
// before the letter) to its line end, made at `out`, which has room for kLongestPlainLine +
// kPlainLineSpill bytes; returns how many.
std::size_t make_plain_line(char* out, std::size_t column, std::string_view name, bool binary,
                            std::uint32_t length, std::uint32_t date, std::string_view description);

}  // namespace vornak
