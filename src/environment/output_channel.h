// The listing's channel. It keeps the column (how many bytes the current line holds so far) and
// collects the bytes in one block, written out when it fills, when the channel closes and however
// the run ends, a terminating signal too. When the disk fills up, the bytes that found room are
// in the file and the run stops with error 61.
//
// A refused write is reported at the place of the piece its first refused byte belongs to, as if
// every piece had gone to the file the moment it was made: the title and the headings are marked
// where they start and end in the block, and every other byte is an entry line's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "environment/byte_copy.h"
#include "environment/end_signals.h"
#include "environment/errors.h"
#include "environment/file_system.h"

namespace vornak {

class OutputChannel {
 public:
  // Large, so that the file is written seldom.
  static constexpr std::size_t kDefaultBlock = 1024 * 1024;
  // No marked piece is shorter: a block holds at most block / kShortestMarkedPiece of them whole,
  // and one more at either end.
  static constexpr std::size_t kShortestMarkedPiece = 64;
  // Writable bytes after the block, so that a piece of up to this many bytes may be made in place
  // at room_data() however little room is left (commit then carries its bytes past the block
  // over to the next one).
  static constexpr std::size_t kSlack = 1024;
  // What a channel with blocks of `block_size` takes: its block and slack, and the room for its
  // marks.
  static constexpr std::size_t memory_for(std::size_t block_size) {
    return block_size + kSlack + marks_for(block_size) * sizeof(Mark);
  }

  // `name` is the file's, for the diagnostic of a refusal.
  OutputChannel(FileSystem& files, int handle, std::size_t block_size, std::string name);
  ~OutputChannel();
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  [[gnu::always_inline]] void write_text(std::string_view bytes) {
    column_ = static_cast<std::uint16_t>(column_ + bytes.size());
    if (bytes.size() <= block_size_ - fill_) [[likely]] {
      copy_bytes(block_.get() + fill_, bytes.data(), bytes.size());
      publish_fill(fill_ + bytes.size());
    } else {
      write_through(bytes);
    }
  }
  void write_line_end() {
    write_text(std::string_view("\r\n", 2));
    column_ = 0;
  }
  // Blanks for padding, as many as a line can be padded with.
  static constexpr std::array<char, 256> kBlanks = [] {
    std::array<char, 256> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  // Pads with blanks so that the next byte stands in 1-based column n; a line already past n is
  // ended first.
  void advance_to_column(int n);
  std::uint16_t column() const { return column_; }

  // Lines can also be made in place: room() bytes are free at room_data(), and commit_line(n)
  // counts the first n of them as written, ending with a line end.
  std::size_t room() const { return block_size_ - fill_; }
  char* room_data() { return block_.get() + fill_; }
  void commit_line(std::size_t n) {
    column_ = 0;
    publish_fill(fill_ + n);
  }
  // So can pieces of a line, of up to kSlack bytes, even past room(): commit(n) counts the n
  // bytes made at room_data() as written, as write_text would.
  void commit(std::size_t n) {
    column_ = static_cast<std::uint16_t>(column_ + n);
    if (n <= room()) [[likely]]
      publish_fill(fill_ + n);
    else
      write_through(std::string_view(room_data(), n));
  }

  // The bytes written from begin_piece to end_piece are one piece of the listing, reported at
  // `place` when a write is refused; pieces do not nest.
  void begin_piece(Location place) {
    marks_[mark_count_] = Mark{static_cast<std::uint32_t>(fill_), 0, place};
    piece_open_ = true;
  }
  void end_piece() {
    marks_[mark_count_++].end = static_cast<std::uint32_t>(fill_);
    piece_open_ = false;
  }

  // Writes the gathered bytes to the file.
  void flush();
  // Flushes and closes the file. Returns the first failure (number 0 for none), with the place
  // it is reported at; the channel is closed either way.
  RunError close();

 private:
  void write_through(std::string_view bytes);
  Location place_of(std::size_t offset) const;
  [[noreturn]] void fail(int err, std::size_t offset);
  void publish_fill(std::size_t fill) {
    fill_ = fill;
    std::atomic_signal_fence(std::memory_order_release);
    pending_.filling.size.store(fill, std::memory_order_relaxed);
  }

  FileSystem& files_;
  int handle_;
  std::string name_;
  bool closed_ = false;
  bool failed_ = false;  // a write failed: nothing more goes to the file
  std::size_t block_size_;
  std::unique_ptr<char[]> block_;
  std::size_t fill_ = 0;
  std::uint16_t column_ = 0;
  PendingOutput pending_;

  // The marked pieces in the block, in order; the last one is still being written while
  // piece_open_ (its end is not set yet).
  struct Mark {
    std::uint32_t start;
    std::uint32_t end;
    Location place;
  };
  static constexpr std::size_t marks_for(std::size_t block_size) {
    return block_size / kShortestMarkedPiece + 2;
  }
  std::unique_ptr<Mark[]> marks_;
  std::size_t mark_count_ = 0;
  bool piece_open_ = false;
};

}  // namespace vornak
