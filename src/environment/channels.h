// Numbered text file channels: channel 1 reads the index, channel 2 writes the listing.
//
// An input channel delivers the file's bytes up to, not including, the first end mark 1Ah or the
// physical end. It reads the file in large blocks and finds the end mark once per block, so that
// taking a byte is an inlined compare and load. An output channel counts the bytes written since
// the last line end and gathers them in a block that goes to the file when it fills, when the
// channel closes, and at every end of the run (a terminating signal included); a full disk ends
// the run with error 61, after every byte that fit is in the file.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "environment/block_worker.h"
#include "environment/byte_copy.h"
#include "environment/file_system.h"

namespace vornak {

// An output channel's bytes not yet known to be in the file, as the signal-time flush sees them:
// each region's bytes and the file offset where they belong, so that writing them twice lands
// the same bytes in the same place. In file order: the block a helper thread is writing, then the
// block being filled.
struct PendingOutput {
  struct Region {
    std::atomic<const char*> data{nullptr};
    std::atomic<std::size_t> fill{0};
    std::atomic<std::int64_t> file_offset{0};
  };
  int descriptor = -1;
  Region writing;
  Region filling;
};

// Something that reads an input channel's blocks from other threads, and must be out of a block's
// bytes when told that they change.
class BlockWatcher {
 public:
  // The block being taken is about to be replaced. The next block, where it was read ahead and
  // shown by next_block_if_read, keeps its bytes where they are and becomes the one taken.
  virtual void block_leaving() = 0;
  // Both blocks are about to go.
  virtual void channel_leaving() = 0;

 protected:
  ~BlockWatcher() = default;
};

class Channel {
 public:
  enum class Mode : std::uint8_t { input = 1, output = 2 };
  static constexpr int kEndOfData = -1;
  static constexpr std::size_t kInputBlock = 256 * 1024;
  static constexpr std::size_t kOutputBlock = 256 * 1024;
  // Readable bytes after the input block's data, for scans that read whole words.
  static constexpr std::size_t kInputSlack = 16;
  // The size the channel's record takes from the text space: its fields and a 128-byte block.
  static constexpr std::size_t kRecordSize = 10 + 128;

  Channel(FileSystem& files, int number, Mode mode, int handle);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int number() const { return number_; }
  Mode mode() const { return mode_; }

  // Input. The next data byte (0 to 255), or kEndOfData, which stays once reached.
  int read_byte() {
    if (read_index_ < data_end_) [[likely]]
      return block_[read_index_++];
    return read_byte_after_block();
  }
  // Steps back over the byte just taken; only directly after a read_byte that yielded a byte.
  void unread_byte() { --read_index_; }
  // True exactly when read_byte now would yield kEndOfData. Takes no byte.
  bool at_end_of_data() { return read_index_ >= data_end_ && !load_block(); }
  // Reads the first block, as opening does.
  void load_first_block() { load_block(); }
  // The data bytes already in the block from the read index on, for taking many at once
  // (kInputSlack more bytes can be read past them); none are loaded here. After skip_ready(n) they
  // count as taken; unread_byte may follow only a read_byte.
  const std::uint8_t* ready_data() const { return block_.get() + read_index_; }
  std::size_t ready_size() const { return data_end_ - read_index_; }
  void skip_ready(std::size_t n) { read_index_ += n; }
  // At most one watcher; nullptr detaches it.
  void watch_block(BlockWatcher* watcher) { watcher_ = watcher; }
  // The block after this one, when a helper thread has read it already and it holds data: its
  // data bytes (and the slack after them) stay as they are until it has been taken, and it is the
  // next block loaded. Empty otherwise; a failed read is raised when the block would be loaded.
  struct Block {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
  };
  Block next_block_if_read() {
    if (ahead_count_ == 0) return {};
    AheadBlock& next = ahead_[0];
    if (!next.settled) {
      if (!worker_->done()) return {};
      settle_read();
      read_further();
    }
    if (next.error != 0) return {};
    return {next.data.get(), next.size};
  }

  // Output.
  void write_text(std::string_view bytes) {
    column_ = static_cast<std::uint16_t>(column_ + bytes.size());
    if (bytes.size() <= kOutputBlock - fill_) [[likely]] {
      copy_bytes(out_block_.get() + fill_, bytes.data(), bytes.size());
      publish_fill(fill_ + bytes.size());
    } else {
      write_large(bytes);
    }
  }
  // Pieces can also be made in place: room() bytes are free at room_data(), and commit(n)
  // counts the first n of them as written.
  std::size_t room() const { return kOutputBlock - fill_; }
  char* room_data() { return out_block_.get() + fill_; }
  void commit(std::size_t n) {
    column_ = static_cast<std::uint16_t>(column_ + n);
    publish_fill(fill_ + n);
  }
  // The same for bytes that end with a line end.
  void commit_line(std::size_t n) {
    column_ = 0;
    publish_fill(fill_ + n);
  }
  void write_line_end() {
    write_text(std::string_view("\r\n", 2));
    column_ = 0;
  }
  // Blanks up to the 1-based column n, after a line end when the line is already past it.
  void advance_to_column(int n);
  std::uint16_t column() const { return column_; }
  // Hands the gathered bytes to the file, and waits until it has them.
  void flush();

  // Closes the file, after flushing an output channel. Returns 0 or the error number of the
  // first refusal; the channel is closed either way.
  int close();

 private:
  int read_byte_after_block();
  bool load_block();
  void settle_read();
  void read_further();
  void write_large(std::string_view bytes);
  void write_block_now();
  void hand_block_to_worker();
  void finish_block_in_flight();
  void publish_fill(std::size_t fill) {
    fill_ = fill;
    std::atomic_signal_fence(std::memory_order_release);
    pending_.filling.fill.store(fill, std::memory_order_relaxed);
  }

  FileSystem& files_;
  int handle_;
  std::int16_t number_;
  Mode mode_;
  bool closed_ = false;

  // Input: the block, the next byte's index, where the data in the block ends, and whether the
  // data ended there (an end mark, or the end of the file).
  std::unique_ptr<std::uint8_t[]> block_;
  // The blocks after this one, in file order, read ahead by the worker one at a time: the read
  // of the last is in flight until it is settled. Once settled: its error, or its data's size
  // and whether they end the data.
  struct AheadBlock {
    std::unique_ptr<std::uint8_t[]> data;
    bool settled = false;
    long error = 0;
    std::size_t size = 0;
    bool ends_data = false;
  };
  static constexpr int kReadAhead = 2;
  AheadBlock ahead_[kReadAhead];
  int ahead_count_ = 0;
  std::size_t read_index_ = 0;
  std::size_t data_end_ = 0;
  bool data_ended_ = false;
  BlockWatcher* watcher_ = nullptr;

  // Output: the column count, and the block gathered for the file.
  std::uint16_t column_ = 0;
  std::unique_ptr<char[]> out_block_;
  std::unique_ptr<char[]> written_block_;  // being written by the worker
  std::size_t fill_ = 0;
  PendingOutput pending_;

  // Reads the next block while the channel takes this one, or writes the last block while it
  // fills the next; only where the file layer allows it for the handle.
  std::unique_ptr<BlockWorker> worker_;
};

// The open channels, in the order of opening.
class ChannelSet {
 public:
  explicit ChannelSet(FileSystem& files) : files_(files) {}
  ~ChannelSet();
  ChannelSet(const ChannelSet&) = delete;
  ChannelSet& operator=(const ChannelSet&) = delete;

  void open_channel(int number, std::string_view name, std::string_view mode_text,
                    int record_length);
  // The channel with this number, open for input (else error 54).
  Channel& input(int number) {
    Channel* channel = find(number);
    if (channel == nullptr || channel->mode() != Channel::Mode::input) [[unlikely]]
      not_open_that_way();
    return *channel;
  }
  // The channel with this number, open for output (else error 54).
  Channel& output(int number) {
    Channel* channel = find(number);
    if (channel == nullptr || channel->mode() != Channel::Mode::output) [[unlikely]]
      not_open_that_way();
    return *channel;
  }
  bool is_open(int number) const { return find(number) != nullptr; }

  bool at_end_of_data(int number) { return input(number).at_end_of_data(); }
  void write_text(int number, std::string_view bytes) { output(number).write_text(bytes); }
  void write_line_end(int number) { output(number).write_line_end(); }
  void advance_to_column(int number, int n) { output(number).advance_to_column(n); }

  // Closing a number that is not open does nothing.
  void close_channel(int number);
  // Closes every channel in the order of opening; refusals are ignored.
  void close_all_channels();

 private:
  Channel* find(int number) const {
    if (number >= 0 && number < kDirectNumbers) return by_number_[number];
    auto n = static_cast<std::int16_t>(number);
    for (const auto& channel : open_)
      if (channel->number() == n) return channel.get();
    return nullptr;
  }
  [[noreturn]] static void not_open_that_way();

  void note_opened(Channel* channel);
  void note_closed(const Channel* channel);

  FileSystem& files_;
  std::vector<std::unique_ptr<Channel>> open_;
  // The open channels with small numbers by number, found without a search on every operation.
  static constexpr int kDirectNumbers = 16;
  std::array<Channel*, kDirectNumbers> by_number_{};
};

}  // namespace vornak
