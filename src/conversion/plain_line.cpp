#include "conversion/plain_line.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "environment/byte_copy.h"

namespace vornak {
namespace {

// Seven places: the digits of `value` (below 10^7) right-aligned, blanks before them. The digits
// are split out in parallel, a byte each, in one 64-bit word: the value's two four-digit halves
// into two 32-bit lanes, each of those into two two-digit lanes, each of those into two digits.
inline void put_digit_places(char* out, std::uint32_t value) {
  std::uint64_t merged = (value / 10000) | (std::uint64_t{value % 10000} << 32);
  std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007Fu;  // x / 100 below 10^4
  std::uint64_t pairs = ((merged - 100 * hundreds) << 16) + hundreds;
  std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;  // x / 10 below 100
  std::uint64_t digits = tens + ((pairs - 10 * tens) << 8);
  digits >>= 8;  // the first of the eight digits is 0 below 10^7; the next one is in the low byte
  // The leading zeros become blanks; the last place always shows its digit.
  int zeros = digits == 0 ? 6 : std::min(std::countr_zero(digits) / 8, 6);
  std::uint64_t leading = (std::uint64_t{1} << (8 * zeros)) - 1;
  std::uint64_t text = ((digits + 0x30303030303030u) & ~leading) | (0x20202020202020u & leading);
  if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
  char bytes[8];
  std::memcpy(bytes, &text, sizeof bytes);  // the low byte first
  std::memcpy(out, bytes, kDigitPlaces);
}

}  // namespace

std::size_t make_plain_line(char* out, std::size_t column, std::string_view name, bool binary,
                            std::uint32_t length, std::uint32_t date,
                            std::string_view description) {
  static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  static_assert(kLetterPlace <= sizeof kBlanks && sizeof kBlanks <= kPlainLineSpill);
  const std::size_t lead = kLetterPlace - column;
  std::memcpy(out, kBlanks, sizeof kBlanks);
  copy_bytes(out, name.data(), name.size());
  out[lead] = binary ? 'B' : 'A';
  char* piece = out + lead + 1;
  piece[0] = ' ';
  put_digit_places(piece + 1, length);
  piece[kLengthPiece - 1] = ' ';
  piece += kLengthPiece;
  put_digit_places(piece, date);
  piece[kDatePiece - 1] = ' ';
  piece += kDatePiece;
  piece[0] = ' ';
  copy_bytes(piece + 1, description.data(), description.size());
  piece[1 + description.size()] = '\r';
  piece[2 + description.size()] = '\n';
  return static_cast<std::size_t>(piece + 3 + description.size() - out);
}

}  // namespace vornak
