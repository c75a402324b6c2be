// Scans of a field's bytes that take them a word at a time. Each may read up to kScanSlack bytes
// past the bytes it is given (the input block keeps that many readable bytes after its data);
// what lies there never changes a result.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornak {

inline constexpr std::size_t kScanSlack = 16;

// The index of the first double quote among the `count` bytes at `data`, or `count` when there
// is none.
inline std::size_t find_quote(const std::uint8_t* data, std::size_t count) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  for (std::size_t i = 0; i < count; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote)));
    if (found != 0) {
      std::size_t at = i + static_cast<std::size_t>(std::countr_zero(found));
      return at < count ? at : count;
    }
  }
  return count;
#else
  const void* quote = std::memchr(data, '"', count);
  return quote == nullptr
             ? count
             : static_cast<std::size_t>(static_cast<const std::uint8_t*>(quote) - data);
#endif
}

// A run of decimal digits at the start of `data` (8 readable bytes), up to eight of them:
// how many there are and their value.
struct DigitRun {
  std::size_t count;
  std::uint32_t value;
};
inline DigitRun take_digit_run(const std::uint8_t* data) {
  std::uint64_t word;
  std::memcpy(&word, data, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  // Now the first byte is the lowest.
  // A byte is a digit when its high half is 3 and adding 6 keeps it so. A carry out of a byte
  // can only disturb bytes after a non-digit, which do not count.
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u, kThrees = 0x3030303030303030u;
  std::uint64_t other =
      ((word & kHigh) ^ kThrees) | (((word + 0x0606060606060606u) & kHigh) ^ kThrees);
  std::size_t count = other == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(other)) / 8;
  if (count == 0) return {0, 0};
  // The digits' values, moved up so that the run ends at the top byte: the bytes below become
  // leading zeros. Then pairs, quads and the whole run are summed in parallel.
  std::uint64_t digits = (word - kThrees) << (8 * (8 - count));
  digits = digits * 10 + (digits >> 8);
  digits = (((digits & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((digits >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
  return {count, static_cast<std::uint32_t>(digits)};
}

// One bit for each byte of a 128-byte window, the first byte lowest.
__extension__ using WindowBits = unsigned __int128;
inline constexpr std::size_t kWindow = 128;

// Where the double quotes and the commas stand among the kWindow bytes at `data`.
struct WindowMarks {
  WindowBits quotes = 0;
  WindowBits commas = 0;
};
inline WindowMarks mark_window(const std::uint8_t* data) {
  std::uint64_t quotes[2] = {0, 0}, commas[2] = {0, 0};
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(',');
  for (std::size_t i = 0; i < kWindow / 16; ++i) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
    auto q = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote)));
    auto c = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, comma)));
    quotes[i / 4] |= std::uint64_t{q} << (16 * (i % 4));
    commas[i / 4] |= std::uint64_t{c} << (16 * (i % 4));
  }
#else
  for (std::size_t i = 0; i < kWindow; ++i) {
    quotes[i / 64] |= std::uint64_t{data[i] == '"'} << (i % 64);
    commas[i / 64] |= std::uint64_t{data[i] == ','} << (i % 64);
  }
#endif
  return {WindowBits{quotes[1]} << 64 | quotes[0], WindowBits{commas[1]} << 64 | commas[0]};
}

// The position of the lowest set bit, which must exist; and the bits without it.
inline unsigned lowest_bit(WindowBits bits) {
  auto low = static_cast<std::uint64_t>(bits);
  return low != 0
             ? static_cast<unsigned>(std::countr_zero(low))
             : 64 + static_cast<unsigned>(std::countr_zero(static_cast<std::uint64_t>(bits >> 64)));
}
inline WindowBits without_lowest_bit(WindowBits bits) {
  return bits & (bits - 1);
}

}  // namespace vornak
