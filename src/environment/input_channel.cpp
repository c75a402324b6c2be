#include "environment/input_channel.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "environment/errors.h"

namespace vornak {
namespace {

constexpr std::uint8_t kEndMark = 0x1A;

[[noreturn]] void fail_with_errno(long result) {
  raise_error(error_for_errno(static_cast<int>(-result)));
}

// A block of `done` bytes read, its first end mark at `marked_at` (`done` if none): the data are
// the bytes before the mark, and an end mark is set after them. True when they end the data: at
// a mark, or at the end of the file.
bool mark_data_end(std::uint8_t* block, std::size_t done, std::size_t marked_at,
                   std::size_t& size) {
  size = marked_at;
  block[size] = kEndMark;
  return marked_at < done || done == 0;
}

}  // namespace

InputChannel::InputChannel(FileSystem& files, int handle, std::size_t block_size, bool read_ahead)
    : files_(files), handle_(handle), block_size_(block_size), block_(new_block()) {
  if (read_ahead) {
    reader_ = FileHelper::start(files_, handle_);
    if (reader_ != nullptr)
      for (Block& ahead : ahead_) ahead.data = new_block();
  }
}

InputChannel::~InputChannel() {
  reader_.reset();  // no read may be in flight when the file closes
  if (!closed_) files_.close(handle_);
}

std::unique_ptr<std::uint8_t[]> InputChannel::new_block() const {
  // Value-initialised: the slack after the data is defined from the start.
  return std::make_unique<std::uint8_t[]>(block_size_ + kSlack);
}

// The read in flight is finished (or waited for) and its data measured.
void InputChannel::settle_read() {
  Block& block = ahead_[ahead_count_ - 1];
  FileHelper::Result read = reader_->finish();
  block.settled = true;
  block.error = read.error;
  if (read.error != 0) return;
  block.ends_data = mark_data_end(block.data.get(), read.done, read.marked_at, block.size);
}

// One more block is read ahead when no read is in flight, a buffer is free, and the file is not
// known to end (or to fail) before it: the file sees the reads it would see without reading
// ahead, in the same order, and an error shows when its block is loaded.
void InputChannel::read_further() {
  if (reader_ == nullptr || ahead_count_ == kReadAhead) return;
  bool ended = data_ended_;
  if (ahead_count_ > 0) {
    const Block& last = ahead_[ahead_count_ - 1];
    if (!last.settled) {
      if (!reader_->done()) return;
      settle_read();
    }
    ended = last.error != 0 || last.ends_data;
  }
  if (ended) return;
  Block& block = ahead_[ahead_count_++];
  block.settled = false;
  reader_->start_read(block.data.get(), block_size_, kEndMark);
}

bool InputChannel::load_block() {
  if (data_ended_) return false;
  block_start_ += data_end_;
  std::size_t size;
  if (ahead_count_ > 0) {
    if (!ahead_[0].settled) settle_read();
    Block& next = ahead_[0];
    if (next.error != 0) fail_with_errno(next.error);
    std::swap(block_, next.data);
    size = next.size;
    data_ended_ = next.ends_data;
    // The buffer left is free: it goes last.
    for (int i = 0; i + 1 < kReadAhead; ++i) std::swap(ahead_[i], ahead_[i + 1]);
    --ahead_count_;
  } else {
    long got;
    do {
      got = files_.read(handle_, block_.get(), block_size_);
    } while (got == -EINTR);
    if (got < 0) fail_with_errno(got);
    const auto done = static_cast<std::size_t>(got);
    const void* mark = std::memchr(block_.get(), kEndMark, done);
    const std::size_t marked_at =
        mark == nullptr
            ? done
            : static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - block_.get());
    data_ended_ = mark_data_end(block_.get(), done, marked_at, size);
  }
  read_index_ = 0;
  data_end_ = size;
  ++blocks_loaded_;
  // The next blocks are read while this one is taken; after the end nothing more is read.
  read_further();
  return size > 0;
}

int InputChannel::read_byte_after_block() {
  if (!load_block()) return kEndOfData;
  return block_[read_index_++];
}

int InputChannel::close() {
  if (closed_) return 0;
  reader_.reset();
  closed_ = true;
  int result = files_.close(handle_);
  return result < 0 ? error_for_errno(-result) : 0;
}

}  // namespace vornak
