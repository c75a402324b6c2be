#include "conversion/line_counter.h"

#include <algorithm>

#include "environment/line_ends.h"

namespace vornak {
LineCounter::~LineCounter() {
  if (handle_ >= 0) files_.close(handle_);
}

bool LineCounter::fill() {
  if (failed_) return false;
  if (handle_ < 0) {
    handle_ = files_.open_for_reading(name_).handle;
    block_ = std::make_unique<char[]>(kBlock + kLineEndsSlack);
  }
  const long got = handle_ < 0 ? 0 : files_.read(handle_, block_.get(), kBlock);
  if (got <= 0) {
    failed_ = true;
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
