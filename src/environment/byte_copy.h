// Copies and comparisons of a few bytes at a time. Fields, pieces and lines on the record path are
// mostly under 128 bytes, where a call into the library's memcpy or memcmp costs more than the
// work: those sizes are done inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornak {

inline void copy_bytes(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (count > 128) {
    std::memcpy(to, from, count);
  } else if (count > 64) {
    unsigned char head[64], tail[64];  // two overlapping halves cover 65 to 128 bytes
    std::memcpy(head, from, 64);
    std::memcpy(tail, from + count - 64, 64);
    std::memcpy(to, head, 64);
    std::memcpy(to + count - 64, tail, 64);
  } else if (count > 32) {
    unsigned char head[32], tail[32];  // two overlapping halves cover 33 to 64 bytes
    std::memcpy(head, from, 32);
    std::memcpy(tail, from + count - 32, 32);
    std::memcpy(to, head, 32);
    std::memcpy(to + count - 32, tail, 32);
  } else if (count >= 16) {
    unsigned char head[16], tail[16];  // two overlapping halves cover 16 to 32 bytes
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + count - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + count - 16, tail, 16);
  } else if (count >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else if (count > 0) {
    unsigned char first = from[0], middle = from[count / 2], last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

// The same for comparing: true when the `count` bytes at a and b are equal.
inline bool same_bytes(const void* a, const void* b, std::size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  if (count > 16) return std::memcmp(x, y, count) == 0;
  if (count >= 8) {
    std::uint64_t x_head, x_tail, y_head, y_tail;
    std::memcpy(&x_head, x, 8);
    std::memcpy(&x_tail, x + count - 8, 8);
    std::memcpy(&y_head, y, 8);
    std::memcpy(&y_tail, y + count - 8, 8);
    return ((x_head ^ y_head) | (x_tail ^ y_tail)) == 0;
  }
  if (count >= 4) {
    std::uint32_t x_head, x_tail, y_head, y_tail;
    std::memcpy(&x_head, x, 4);
    std::memcpy(&x_tail, x + count - 4, 4);
    std::memcpy(&y_head, y, 4);
    std::memcpy(&y_tail, y + count - 4, 4);
    return ((x_head ^ y_head) | (x_tail ^ y_tail)) == 0;
  }
  for (std::size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

}  // namespace vornak
