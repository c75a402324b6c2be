#include "environment/output_channel.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "environment/diagnostic.h"

namespace vornak {
OutputChannel::OutputChannel(FileSystem& files, int handle, std::size_t block_size,
                             std::string name)
    : files_(files),
      handle_(handle),
      name_(std::move(name)),
      block_size_(block_size),
      block_(std::make_unique_for_overwrite<char[]>(block_size + kSlack)),
      marks_(std::make_unique_for_overwrite<Mark[]>(marks_for(block_size))) {
  pending_.descriptor = files_.native_descriptor(handle_);
  pending_.filling.data.store(block_.get(), std::memory_order_relaxed);
  if (pending_.descriptor >= 0) publish_pending_output(&pending_);
}

OutputChannel::~OutputChannel() {
  withdraw_pending_output(&pending_);
  if (!closed_) files_.close(handle_);
}

// A piece that does not fit: the block is filled up with its first bytes and written, as often
// as it takes, and the rest starts the next block. Out of line, always: it comes once a block.
// The piece may be one made in place, its first bytes already where they go and the rest in the
// slack: moved, not copied.
[[gnu::noinline]] void OutputChannel::write_through(std::string_view bytes) {
  while (bytes.size() > block_size_ - fill_) {
    std::size_t part = block_size_ - fill_;
    std::memmove(block_.get() + fill_, bytes.data(), part);
    publish_fill(block_size_);
    bytes.remove_prefix(part);
    flush();
  }
  std::memmove(block_.get() + fill_, bytes.data(), bytes.size());
  publish_fill(fill_ + bytes.size());
}

Location OutputChannel::place_of(std::size_t offset) const {
  for (std::size_t i = 0; i < mark_count_ + (piece_open_ ? 1 : 0); ++i) {
    const Mark& mark = marks_[i];
    if (offset >= mark.start && (i == mark_count_ || offset < mark.end)) return mark.place;
  }
  return Location::entry_line;
}

// What did not fit is dropped, and so is everything after it, so that no ending tries them. The
// report names the piece of the block's byte at `offset`, the first one refused.
void OutputChannel::fail(int err, std::size_t offset) {
  failed_ = true;
  pending_.failed.store(true, std::memory_order_release);
  set_location(place_of(offset));
  publish_fill(0);
  note_system_refusal(err, name_);
  raise_error(error_for_errno(err));
}

// An end signal makes a blocked write() return: the bytes it took are counted before the run
// ends, so that the ending writes only those after them.
void OutputChannel::flush() {
  end_run_if_signalled();
  if (failed_) return;
  std::size_t done = 0;
  while (done < fill_) {
    long wrote = files_.write(handle_, block_.get() + done, fill_ - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      pending_.filling.data.store(block_.get() + done, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_release);
      pending_.filling.size.store(fill_ - done, std::memory_order_relaxed);
    }
    end_run_if_signalled();
    if (wrote == -EINTR) continue;
    // A write that takes nothing means a full disk.
    if (wrote <= 0) fail(wrote == 0 ? ENOSPC : static_cast<int>(-wrote), done);
  }
  pending_.filling.data.store(block_.get(), std::memory_order_relaxed);
  publish_fill(0);
  // A piece still being written goes on at the next block's start.
  if (piece_open_) marks_[0] = Mark{0, 0, marks_[mark_count_].place};
  mark_count_ = 0;
}

void OutputChannel::advance_to_column(int n) {
  unsigned target = (n >= 1 && n <= 256) ? static_cast<unsigned>(n - 1) : 0;
  if (target < column_) write_line_end();
  write_text(std::string_view(kBlanks.data(), target - column_));
}

RunError OutputChannel::close() {
  RunError failure{0, current_location()};
  if (closed_) return failure;
  try {
    flush();
  } catch (const RunError& error) {
    failure = error;
  }
  withdraw_pending_output(&pending_);
  closed_ = true;
  int result = files_.close(handle_);
  if (result < 0) note_system_refusal(-result, name_);
  if (failure.number == 0 && result < 0) failure.number = error_for_errno(-result);
  return failure;
}

}  // namespace vornak
