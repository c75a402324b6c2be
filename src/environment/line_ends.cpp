#include "environment/line_ends.h"

// SSE2, which every x86-64 machine has; the program is built for x86-64 alone.
#include <emmintrin.h>

#include <algorithm>

namespace vornak {
namespace {

// What the block needs past its bytes: the 16-byte loads reach up to 17 bytes beyond.
constexpr std::size_t kLineEndsSlack = 32;

// The line ends among the `count` bytes at `part`: each LF, and each CR before a byte other than
// an LF, the last byte's CR left to the caller. Reads up to 17 bytes past them.
std::uint64_t line_ends_among(const char* part, std::size_t count) {
  // 16 bytes from kLeading + 16 - n: n bytes set, then none.
  alignas(16) static constexpr std::int8_t kLeading[32] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                           -1, -1, -1, -1, -1, -1, -1, -1};
  auto leading = [](std::size_t n) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeading + 16 - n));
  };
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  std::uint64_t ends = 0;
  std::size_t i = 0;
  while (i < count) {
    // Each byte of the tally counts at most 255 stretches, and is summed before it could overflow.
    __m128i tally = _mm_setzero_si128();
    for (int stretch = 0; stretch < 255 && i < count; ++stretch, i += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part + i + 1));
      __m128i lfs = _mm_cmpeq_epi8(here, lf);
      __m128i lone_crs = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
      if (const std::size_t left = count - i; left <= 16) {
        lfs = _mm_and_si128(lfs, leading(left));
        lone_crs = _mm_and_si128(lone_crs, leading(left - 1));
      }
      tally = _mm_sub_epi8(tally, _mm_or_si128(lfs, lone_crs));
    }
    const __m128i sums = _mm_sad_epu8(tally, _mm_setzero_si128());
    ends += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  return ends;
}

}  // namespace

bool LineCounter::fill() {
  if (block_ == nullptr) block_ = std::make_unique<char[]>(kBlock + kLineEndsSlack);
  const long got = ended_ ? 0 : read_(block_.get(), kBlock);
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  at_ = 0;
  size_ = static_cast<std::size_t>(got);
  return true;
}

std::uint64_t LineCounter::line_of(std::uint64_t byte) {
  if (byte == 0) return 0;
  // Counts the bytes before the one asked for, a block's part at a time.
  while (counted_ < byte - 1) {
    if (at_ == size_ && !fill()) return 0;
    const char* part = block_.get() + at_;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(size_ - at_, byte - 1 - counted_));
    if (cr_last_ && part[0] != '\n') ++line_ends_;
    line_ends_ += line_ends_among(part, count);
    cr_last_ = part[count - 1] == '\r';
    at_ += count;
    counted_ += count;
  }
  // A CR last ends a line unless the next byte, if there is one, is an LF.
  const bool cr_ends_a_line = cr_last_ && !((at_ < size_ || fill()) && block_[at_] == '\n');
  return line_ends_ + (cr_ends_a_line ? 1 : 0) + 1;
}

}  // namespace vornak
