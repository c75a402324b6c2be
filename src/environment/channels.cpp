#include "environment/channels.h"

#include <algorithm>
#include <cerrno>

#include "environment/end_signals.h"
#include "environment/errors.h"
#include "environment/text_space.h"

namespace vornak {
namespace {

constexpr std::uint8_t kEndMark = 0x1A;
constexpr std::size_t kMaxNameLength = 255;
constexpr int kDiskFull = 61;

[[noreturn]] void fail_with_errno(long result) {
  raise_error(error_for_errno(static_cast<int>(-result)));
}

// A block of `done` bytes read, its first end mark at `marked_at` (`done` if none): the data are
// the bytes before the mark, and the end mark is set after them. True when they end the data: at
// a mark, or at the end of the file.
bool mark_data_end(std::uint8_t* block, std::size_t done, std::size_t marked_at,
                   std::size_t& size) {
  size = marked_at;
  block[size] = kEndMark;
  return marked_at < done || done == 0;
}

}  // namespace

Channel::Channel(FileSystem& files, int number, Mode mode, int handle)
    : files_(files), handle_(handle), number_(static_cast<std::int16_t>(number)), mode_(mode) {
  if (mode_ == Mode::input) {
    // The end mark after the data, and the slack; all of it is defined from the start.
    block_ = std::make_unique<std::uint8_t[]>(kInputBlock + 1 + kInputSlack);
    // Where the file layer allows, a helper thread reads the next block while this one is taken.
    if (files_.allows_background_io(handle_)) {
      for (AheadBlock& ahead : ahead_)
        ahead.data = std::make_unique<std::uint8_t[]>(kInputBlock + 1 + kInputSlack);
      worker_ = std::make_unique<BlockWorker>(files_, handle_);
    }
  } else {
    out_block_ = std::make_unique_for_overwrite<char[]>(kOutputBlock);
    pending_.descriptor = files_.native_descriptor(handle_);
    pending_.filling.data.store(out_block_.get(), std::memory_order_relaxed);
    if (pending_.descriptor >= 0) publish_pending_output(&pending_);
    // Where the file layer allows, a helper thread writes each full block while the next is
    // filled.
    if (files_.allows_background_io(handle_)) {
      written_block_ = std::make_unique_for_overwrite<char[]>(kOutputBlock);
      worker_ = std::make_unique<BlockWorker>(files_, handle_);
    }
  }
}

Channel::~Channel() {
  if (watcher_ != nullptr) watcher_->channel_leaving();
  if (mode_ == Mode::output) withdraw_pending_output(&pending_);
  worker_.reset();  // no request may be in flight when the file closes
  if (!closed_) files_.close(handle_);
}

// The read in flight is finished (or waited for): its data measured, the end mark set after them.
void Channel::settle_read() {
  AheadBlock& block = ahead_[ahead_count_ - 1];
  BlockWorker::Result read = worker_->finish();
  block.settled = true;
  block.error = read.error;
  if (read.error != 0) return;
  block.ends_data = mark_data_end(block.data.get(), read.done, read.marked_at, block.size);
}

// One more block is read ahead when no read is in flight, a buffer is free, and the file is not
// known to end (or to fail) before it: the file sees the reads it would see without reading
// ahead, in the same order.
void Channel::read_further() {
  if (worker_ == nullptr || ahead_count_ == kReadAhead) return;
  bool ended = data_ended_;
  if (ahead_count_ > 0) {
    const AheadBlock& last = ahead_[ahead_count_ - 1];
    if (!last.settled) return;
    ended = last.error != 0 || last.ends_data;
  }
  if (ended) return;
  AheadBlock& block = ahead_[ahead_count_++];
  block.settled = false;
  worker_->start_read(block.data.get(), kInputBlock, kEndMark);
}

bool Channel::load_block() {
  if (data_ended_) return false;
  if (watcher_ != nullptr) watcher_->block_leaving();
  std::size_t size;
  if (ahead_count_ > 0) {
    if (!ahead_[0].settled) settle_read();
    AheadBlock& next = ahead_[0];
    if (next.error != 0) fail_with_errno(next.error);
    std::swap(block_, next.data);
    size = next.size;
    data_ended_ = next.ends_data;
    // The block left is free: it goes last.
    for (int i = 0; i + 1 < kReadAhead; ++i) std::swap(ahead_[i], ahead_[i + 1]);
    --ahead_count_;
  } else {
    long got;
    do {
      got = files_.read(handle_, block_.get(), kInputBlock);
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
  // The next blocks are read while this one is taken; after the end nothing more is read.
  read_further();
  return size > 0;
}

int Channel::read_byte_after_block() {
  if (!load_block()) return kEndOfData;
  return block_[read_index_++];
}

void Channel::write_large(std::string_view bytes) {
  if (worker_ != nullptr)
    hand_block_to_worker();
  else
    write_block_now();
  if (bytes.size() >= kOutputBlock) {
    // Too large to gather: straight to the file, through the same full-disk rules, after the
    // block in flight.
    if (worker_ != nullptr) finish_block_in_flight();
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      long wrote = files_.write(handle_, data, left);
      if (wrote == -EINTR) continue;
      if (wrote < 0) fail_with_errno(wrote);
      if (wrote == 0) raise_error(kDiskFull);
      pending_.filling.file_offset.fetch_add(wrote, std::memory_order_relaxed);
      data += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
    return;
  }
  std::memcpy(out_block_.get(), bytes.data(), bytes.size());
  publish_fill(bytes.size());
}

void Channel::flush() {
  if (worker_ == nullptr) return write_block_now();
  hand_block_to_worker();
  finish_block_in_flight();
}

void Channel::write_block_now() {
  std::size_t done = 0;
  while (done < fill_) {
    long wrote = files_.write(handle_, out_block_.get() + done, fill_ - done);
    if (wrote == -EINTR) continue;
    if (wrote <= 0) {
      // What did not fit is dropped, so that the ending does not try it again.
      publish_fill(0);
      raise_error(wrote == 0 ? kDiskFull : error_for_errno(static_cast<int>(-wrote)));
    }
    done += static_cast<std::size_t>(wrote);
    pending_.filling.file_offset.fetch_add(wrote, std::memory_order_relaxed);
    if (done < fill_) {
      // Keep the signal-time view exact: what is left, at the offset where it belongs.
      std::memmove(out_block_.get(), out_block_.get() + done, fill_ - done);
      publish_fill(fill_ - done);
      done = 0;
    }
  }
  publish_fill(0);
}

// The worker writes the block while the channel fills the other one. A failure shows when the
// next block is handed over, or at the close.
void Channel::hand_block_to_worker() {
  finish_block_in_flight();
  if (fill_ == 0) return;
  // The signal-time view moves the block from filling to writing; in between both hold it, at
  // the same offset, and writing it twice lands the same bytes.
  PendingOutput::Region& writing = pending_.writing;
  PendingOutput::Region& filling = pending_.filling;
  std::int64_t offset = filling.file_offset.load(std::memory_order_relaxed);
  writing.data.store(out_block_.get(), std::memory_order_relaxed);
  writing.file_offset.store(offset, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_release);
  writing.fill.store(fill_, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_release);
  std::size_t size = fill_;
  publish_fill(0);
  std::swap(out_block_, written_block_);
  filling.data.store(out_block_.get(), std::memory_order_relaxed);
  filling.file_offset.store(offset + static_cast<std::int64_t>(size), std::memory_order_relaxed);
  worker_->start_write(written_block_.get(), size);
}

void Channel::finish_block_in_flight() {
  BlockWorker::Result wrote = worker_->finish();
  pending_.writing.fill.store(0, std::memory_order_relaxed);
  if (wrote.error == 0) return;
  // What did not fit is dropped, and so is everything after it, so that the ending does not try
  // them again.
  pending_.filling.file_offset.store(pending_.writing.file_offset.load(std::memory_order_relaxed) +
                                         static_cast<std::int64_t>(wrote.done),
                                     std::memory_order_relaxed);
  publish_fill(0);
  raise_error(wrote.error == BlockWorker::kTookNothing
                  ? kDiskFull
                  : error_for_errno(static_cast<int>(-wrote.error)));
}

void Channel::advance_to_column(int n) {
  static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  unsigned target = (n >= 1 && n <= 256) ? static_cast<unsigned>(n - 1) : 0;
  if (target < column_) write_line_end();
  unsigned gap = target - column_;
  while (gap > 0) {
    unsigned piece = std::min(gap, 16u);
    write_text(std::string_view(kBlanks, piece));
    gap -= piece;
  }
}

int Channel::close() {
  if (closed_) return 0;
  int error = 0;
  if (mode_ == Mode::output) {
    try {
      flush();
    } catch (const RunError& failure) {
      error = failure.number;
    }
    withdraw_pending_output(&pending_);
  }
  worker_.reset();
  closed_ = true;
  int result = files_.close(handle_);
  if (error == 0 && result < 0) error = error_for_errno(-result);
  return error;
}

ChannelSet::~ChannelSet() {
  for (auto& channel : open_) channel->close();
  while (!open_.empty()) {
    text_space().give(Channel::kRecordSize);
    note_closed(open_.back().get());
    open_.pop_back();
  }
}

void ChannelSet::note_opened(Channel* channel) {
  int number = channel->number();
  if (number >= 0 && number < kDirectNumbers) by_number_[number] = channel;
}

void ChannelSet::note_closed(const Channel* channel) {
  for (Channel*& direct : by_number_)
    if (direct == channel) direct = nullptr;
}

void ChannelSet::not_open_that_way() {
  raise_error(54);
}

void ChannelSet::open_channel(int number, std::string_view name, std::string_view mode_text,
                              int /*record_length*/) {
  if (mode_text.empty()) raise_error(54);
  char letter = mode_text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // Append, random and binary access are never used by this program and are left out.
  if (letter != 'I' && letter != 'O') raise_error(54);

  std::string file_name(name.substr(0, std::min(name.size(), kMaxNameLength)));
  if (file_name.empty()) raise_error(64);
  for (char& c : file_name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  if (find(number) != nullptr) raise_error(55);
  text_space().take(Channel::kRecordSize);

  const bool for_input = letter == 'I';
  int handle =
      for_input ? files_.open_for_reading(file_name) : files_.create_for_writing(file_name);
  if (handle < 0) {
    text_space().give(Channel::kRecordSize);
    raise_error(error_for_errno(-handle));
  }
  auto channel = std::make_unique<Channel>(
      files_, number, for_input ? Channel::Mode::input : Channel::Mode::output, handle);
  if (for_input) {
    try {
      channel->load_first_block();
    } catch (const RunError&) {
      text_space().give(Channel::kRecordSize);
      throw;
    }
  }
  note_opened(channel.get());
  open_.push_back(std::move(channel));
}

void ChannelSet::close_channel(int number) {
  auto n = static_cast<std::int16_t>(number);
  auto it = std::find_if(open_.begin(), open_.end(),
                         [n](const auto& channel) { return channel->number() == n; });
  if (it == open_.end()) return;
  std::unique_ptr<Channel> channel = std::move(*it);
  open_.erase(it);
  note_closed(channel.get());
  text_space().give(Channel::kRecordSize);
  int error = channel->close();
  if (error != 0) raise_error(error);
}

void ChannelSet::close_all_channels() {
  while (!open_.empty()) {
    std::unique_ptr<Channel> channel = std::move(open_.front());
    open_.erase(open_.begin());
    note_closed(channel.get());
    text_space().give(Channel::kRecordSize);
    channel->close();
  }
}

}  // namespace vornak
