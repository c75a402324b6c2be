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

// One bit for each of the `Bytes` bytes at `data` that equals `byte`, the first byte lowest.
template <std::size_t Bytes>
inline std::uint64_t byte_marks(const std::uint8_t* data, std::uint8_t byte) {
  static_assert(Bytes % 16 == 0 && Bytes <= 64);
  std::uint64_t marks = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
  for (std::size_t i = 0; i < Bytes / 16; ++i) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
    marks |= std::uint64_t{found} << (16 * i);
  }
#else
  for (std::size_t i = 0; i < Bytes; ++i) marks |= std::uint64_t{data[i] == byte} << i;
#endif
  return marks;
}

}  // namespace vornak
