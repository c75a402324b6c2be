// Decimal digits eight at a time in one 64-bit word: a run of digits read, a value's digits
// written. The index's numbers are read here, on both paths; the listing's numbers, dates and
// exponents are written here. A run or value of up to eight digits takes one word, inline.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornak {

struct DigitRun {
  std::size_t count;
  std::uint64_t value;
};

// 10^0 to 10^19, every power of ten a 64-bit word holds.
inline constexpr auto kWholePowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) powers[k] = k == 0 ? 1 : 10 * powers[k - 1];
  return powers;
}();

namespace digit_words {

// A word's first byte is its lowest, as on x86-64, the one machine the program is built for.
static_assert(std::endian::native == std::endian::little);

// Eight bytes as one word.
inline std::uint64_t load(const unsigned char* data) {
  std::uint64_t word;
  std::memcpy(&word, data, sizeof word);
  return word;
}

// How many of the word's bytes, from the first, are digits, and their value. Less '0', a digit
// is 0 to 9: its top bit stays clear, and adding 118 keeps it so, where any other byte has it set
// by one or the other. A borrow or a carry between bytes starts only at a byte that is no digit,
// and disturbs only the bytes after it, which do not count.
inline DigitRun digits_in(std::uint64_t word) {
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  const std::uint64_t values = word - 0x3030303030303030u;
  const std::uint64_t other = ((values + 0x7676767676767676u) | values) & kTops;
  std::size_t count = other == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(other)) / 8;
  if (count == 0) return {0, 0};
  // The digits' values moved up so that the run ends at the top byte (the bytes below become
  // leading zeros), then pairs, quads and the whole run summed in parallel.
  std::uint64_t digits = values << (8 * (8 - count));
  digits = digits * 10 + (digits >> 8);
  digits = (((digits & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((digits >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
  return {count, digits};
}

// The eight digits of a value below 10^8 as text bytes, the first (most significant) in the low
// byte, and how many of them are leading zeros (at most 7). Split out in parallel: two four-digit
// halves into 32-bit lanes, each of those into two two-digit lanes, each into two digits.
struct EightDigits {
  std::uint64_t text;
  std::size_t leading_zeros;
};
inline EightDigits eight_digits(std::uint32_t value) {
  std::uint64_t merged = (value / 10000) | (std::uint64_t{value % 10000} << 32);
  std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007Fu;  // x / 100 below 10^4
  std::uint64_t pairs = ((merged - 100 * hundreds) << 16) + hundreds;
  std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;  // x / 10 below 100
  std::uint64_t digits = tens + ((pairs - 10 * tens) << 8);
  std::size_t zeros = digits == 0 ? 7 : static_cast<std::size_t>(std::countr_zero(digits)) / 8;
  return {digits + 0x3030303030303030u, zeros};
}

// The word's first `size` bytes, the bytes after them made zeros, which are no digits.
inline std::uint64_t first_bytes(std::uint64_t word, std::size_t size) {
  return size >= 8 ? word : word & ((std::uint64_t{1} << (8 * size)) - 1);
}

// Stores the eight bytes of a word.
inline void store(char* out, std::uint64_t word) {
  std::memcpy(out, &word, sizeof word);
}

// The run taken on by the digits of the next word; says whether all eight were digits, so that
// the run may go on past it.
inline bool extend_run(DigitRun& run, std::uint64_t word) {
  const DigitRun more = digits_in(word);
  run.value = run.value * kWholePowersOfTen[more.count] + more.value;
  run.count += more.count;
  return more.count == 8;
}

// Out of line: a run of eight digits or more is rare, and the first word's test stays small where
// it is inlined.
[[gnu::noinline]] DigitRun read_long_run(const unsigned char* data, std::size_t size,
                                         std::size_t readable, DigitRun run);
std::size_t write_large(std::uint64_t value, char* out, std::size_t width, char fill);

}  // namespace digit_words

// The run of decimal digits at the start of the `size` bytes at `data`: how many digits it has,
// and its value, which is exact when the run has at most 19 digits (and meaningless beyond).
// `readable` bytes from `data` on may be loaded (at least `size`; a field's buffer has room past
// the field): where a whole word is readable, it is loaded at once and its bytes past `size`
// count for nothing.
[[gnu::always_inline]] inline DigitRun read_digits(const unsigned char* data, std::size_t size,
                                                   std::size_t readable) {
  DigitRun run{0, 0};
  if (readable >= 8) [[likely]] {
    run = digit_words::digits_in(digit_words::first_bytes(digit_words::load(data), size));
    if (run.count < 8) return run;
  }
  return digit_words::read_long_run(data, size, readable, run);
}
inline DigitRun read_digits(const unsigned char* data, std::size_t size) {
  return read_digits(data, size, size);
}
// The same in a text followed by a byte that is no digit, which ends the run, and a word readable
// past it (a word of zeros does both): with no bounds to keep, a long run is read inline.
inline DigitRun read_digits_before_zeros(const unsigned char* data) {
  DigitRun run = digit_words::digits_in(digit_words::load(data));
  for (bool all_digits = run.count == 8; all_digits;)
    all_digits = digit_words::extend_run(run, digit_words::load(data + run.count));
  return run;
}

// Writes `value` in `width` places, right-aligned, the places before its digits filled with
// `fill` (a blank or '0'); a value of more digits than `width` keeps only its last `width`.
// With width 0, writes just its digits, without leading zeros ("0" for zero). Returns how many
// bytes were written: at most 20 with width 0.
inline std::size_t write_digits(std::uint64_t value, char* out, std::size_t width = 0,
                                char fill = ' ') {
  if (value < 100000000u && width <= 8) {
    digit_words::EightDigits digits = digit_words::eight_digits(static_cast<std::uint32_t>(value));
    std::size_t count = 8 - digits.leading_zeros;
    if (width == 0) width = count;
    if (count <= width) {
      // The word shifted so its digits end at the field's end; the places before them filled.
      std::uint64_t text = digits.text >> (8 * (8 - width));
      std::uint64_t filled = (std::uint64_t{1} << (8 * (width - count))) - 1;
      text = (text & ~filled) | (0x0101010101010101u * static_cast<unsigned char>(fill) & filled);
      char bytes[8];
      std::memcpy(bytes, &text, sizeof bytes);
      // Two overlapping stores of four, or single bytes: no call for a copy of a few bytes.
      if (width >= 4) {
        std::memcpy(out, bytes, 4);
        std::memcpy(out + width - 4, bytes + width - 4, 4);
      } else {
        for (std::size_t i = 0; i < width; ++i) out[i] = bytes[i];
      }
      return width;
    }
  }
  return digit_words::write_large(value, out, width, fill);
}

}  // namespace vornak
