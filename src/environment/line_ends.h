// Line ends counted 16 bytes at a time, for telling the line of a place in the index: an LF ends
// a line, and so does a CR that no LF follows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornak {

// What a buffer of bytes to count needs past them: the 16-byte loads reach up to 17 bytes beyond.
inline constexpr std::size_t kLineEndsSlack = 32;

// The line ends among the `count` bytes at `part`: each LF, and each CR before a byte other than
// an LF, the last byte's CR left to the caller. Reads up to 17 bytes past them.
std::uint64_t line_ends_among(const char* part, std::size_t count);

}  // namespace vornak
