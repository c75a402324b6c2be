#include "environment/output_channel.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vornak {
namespace {

constexpr int kDiskFull = 61;

}  // namespace

OutputChannel::OutputChannel(FileSystem& files, int handle, std::size_t block_size,
                             bool write_behind)
    : files_(files),
      handle_(handle),
      block_size_(block_size),
      block_(std::make_unique_for_overwrite<char[]>(block_size)) {
  pending_.descriptor = files_.native_descriptor(handle_);
  pending_.filling.data.store(block_.get(), std::memory_order_relaxed);
  if (write_behind) {
    writer_ = FileHelper::start(files_, handle_);
    if (writer_ != nullptr) {
      written_ = std::make_unique_for_overwrite<char[]>(block_size);
      pending_.filling.offset.store(0, std::memory_order_relaxed);
    }
  }
  if (pending_.descriptor >= 0) publish_pending_output(&pending_);
}

OutputChannel::~OutputChannel() {
  withdraw_pending_output(&pending_);
  writer_.reset();  // no write may be in flight when the file closes
  if (!closed_) files_.close(handle_);
}

// A piece that does not fit: the block is filled up with its first bytes and written, as often
// as it takes, and the rest starts the next block.
void OutputChannel::write_through(std::string_view bytes) {
  while (bytes.size() > block_size_ - fill_) {
    std::size_t part = block_size_ - fill_;
    std::memcpy(block_.get() + fill_, bytes.data(), part);
    publish_fill(block_size_);
    bytes.remove_prefix(part);
    write_block();
  }
  std::memcpy(block_.get() + fill_, bytes.data(), bytes.size());
  publish_fill(fill_ + bytes.size());
}

void OutputChannel::write_block() {
  if (writer_ != nullptr)
    hand_over();
  else
    write_now();
}

void OutputChannel::flush() {
  write_block();
  settle();
}

// What did not fit is dropped, and so is everything after it, so that no ending tries them.
void OutputChannel::fail(int number) {
  failed_ = true;
  pending_.failed.store(true, std::memory_order_release);
  publish_fill(0);
  raise_error(number);
}

// Each write() and what it changes of the signal handler's view happen with the end signals
// held: the handler then sees either the bytes before the call or those left after it, so no
// byte goes to the file twice, on a pipe either.
void OutputChannel::write_now() {
  if (failed_) return;
  std::size_t done = 0;
  while (done < fill_) {
    EndSignalsHeld held;
    long wrote = files_.write(handle_, block_.get() + done, fill_ - done);
    if (wrote == -EINTR) continue;
    if (wrote <= 0) fail(wrote == 0 ? kDiskFull : error_for_errno(static_cast<int>(-wrote)));
    done += static_cast<std::size_t>(wrote);
    pending_.filling.data.store(block_.get() + done, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_release);
    pending_.filling.size.store(fill_ - done, std::memory_order_relaxed);
  }
  EndSignalsHeld held;
  pending_.filling.data.store(block_.get(), std::memory_order_relaxed);
  publish_fill(0);
}

// The full block goes to the helper, after the one before it is settled, and the other block
// is filled meanwhile. The handler's view moves with it while the end signals are held.
void OutputChannel::hand_over() {
  settle();
  if (failed_ || fill_ == 0) return;
  const std::size_t size = fill_;
  {
    EndSignalsHeld held;
    PendingOutput::Region& writing = pending_.writing;
    writing.data.store(block_.get(), std::memory_order_relaxed);
    writing.offset.store(file_offset_, std::memory_order_relaxed);
    writing.size.store(size, std::memory_order_relaxed);
    std::swap(block_, written_);
    file_offset_ += static_cast<std::int64_t>(size);
    pending_.filling.data.store(block_.get(), std::memory_order_relaxed);
    pending_.filling.offset.store(file_offset_, std::memory_order_relaxed);
    publish_fill(0);
  }
  // Had the block been written here, its failure would have been raised at this place, or as
  // the numeric fault then pending.
  handed_at_ = current_location();
  fault_when_handed_ = pending_numeric_fault();
  writer_->start_write(written_.get(), size);
}

void OutputChannel::settle() {
  if (writer_ == nullptr) return;
  const long error = writer_->finish();
  {
    EndSignalsHeld held;
    pending_.writing.size.store(0, std::memory_order_relaxed);
  }
  if (error == 0) return;
  set_location(handed_at_);
  int number =
      error == FileHelper::kTookNothing ? kDiskFull : error_for_errno(static_cast<int>(-error));
  fail(fault_when_handed_ != 0 ? fault_when_handed_ : number);
}

void OutputChannel::advance_to_column(int n) {
  static constexpr auto kBlanks = [] {
    std::array<char, 256> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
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
  writer_.reset();
  closed_ = true;
  int result = files_.close(handle_);
  if (failure.number == 0 && result < 0) failure.number = error_for_errno(-result);
  return failure;
}

}  // namespace vornak
