// Copies and comparisons of a few bytes at a time. Fields, pieces and lines on the record path are
// mostly under 128 bytes, where a call into the library's memcpy or memcmp costs more than the
// work: those sizes are done inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornak {

// Two overlapping pieces of `Size` bytes, the first and the last, cover any count from Size to
// 2 * Size. Both are read before either is written.
template <std::size_t Size>
inline void copy_halves(unsigned char* to, const unsigned char* from, std::size_t count) {
  unsigned char head[Size], tail[Size];
  std::memcpy(head, from, Size);
  std::memcpy(tail, from + count - Size, Size);
  std::memcpy(to, head, Size);
  std::memcpy(to + count - Size, tail, Size);
}

inline void copy_bytes(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  // The short counts, the most frequent, are told apart first.
  if (count < 16) {
    if (count >= 8) {
      copy_halves<8>(to, from, count);
    } else if (count >= 4) {
      copy_halves<4>(to, from, count);
    } else if (count > 0) {
      unsigned char first = from[0], middle = from[count / 2], last = from[count - 1];
      to[0] = first;
      to[count / 2] = middle;
      to[count - 1] = last;
    }
  } else if (count <= 32) {
    copy_halves<16>(to, from, count);
  } else if (count <= 64) {
    copy_halves<32>(to, from, count);
  } else if (count <= 128) {
    copy_halves<64>(to, from, count);
  } else {
    std::memcpy(to, from, count);
  }
}

// A copy where this many bytes may be read at the source and written at the destination however
// few are copied: a short count is copied as one fixed stretch, with no branch on its size; a
// longer one is copied whole after it.
inline constexpr std::size_t kCopyStretch = 64;
inline void copy_in_stretch(void* destination, const void* source, std::size_t count) {
  std::memcpy(destination, source, kCopyStretch);
  if (count > kCopyStretch) copy_bytes(destination, source, count);
}

// The same for comparing, one word for each half.
template <class Word>
inline bool same_halves(const unsigned char* x, const unsigned char* y, std::size_t count) {
  Word x_head, x_tail, y_head, y_tail;
  std::memcpy(&x_head, x, sizeof(Word));
  std::memcpy(&x_tail, x + count - sizeof(Word), sizeof(Word));
  std::memcpy(&y_head, y, sizeof(Word));
  std::memcpy(&y_tail, y + count - sizeof(Word), sizeof(Word));
  return ((x_head ^ y_head) | (x_tail ^ y_tail)) == 0;
}

// True when the `count` bytes at a and b are equal.
[[gnu::always_inline]] inline bool same_bytes(const void* a, const void* b, std::size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  if (count > 16) return std::memcmp(x, y, count) == 0;
  if (count >= 8) return same_halves<std::uint64_t>(x, y, count);
  if (count >= 4) return same_halves<std::uint32_t>(x, y, count);
  for (std::size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

}  // namespace vornak
