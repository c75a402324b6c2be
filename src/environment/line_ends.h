// The line of a place in the index: an LF ends a line, and so does a CR that no LF follows. The
// line ends are counted 16 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace vornak {

// The line of a byte of a file, for places met in order: the file is read once, from its start,
// as far as the places asked for, and never again. Nothing is read before the first place is
// asked for.
class LineCounter {
 public:
  // Puts the file's next bytes at `into`, at most `size` of them, and returns how many: 0 at the
  // file's end, less when it cannot be read.
  using Reader = std::function<long(char* into, std::size_t size)>;

  explicit LineCounter(Reader read) : read_(std::move(read)) {}

  // The 1-based line of the byte at 1-based position `byte`, which is never before the last one
  // asked for; 0 when the file cannot be read as far.
  std::uint64_t line_of(std::uint64_t byte);

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  bool fill();

  Reader read_;
  bool ended_ = false;  // the reader has given all it can
  std::unique_ptr<char[]> block_;
  std::size_t at_ = 0, size_ = 0;  // the block's bytes not yet counted are [at_, size_)
  std::uint64_t counted_ = 0;      // bytes of the file counted
  std::uint64_t line_ends_ = 0;
  bool cr_last_ = false;  // the last byte counted was a CR, whose line end waits for the next
};

}  // namespace vornak
