// The index's channel: the file's bytes up to, not including, the first end mark 1Ah or the
// physical end. The file is read in large blocks and the end mark is looked for once per block,
// so taking a byte is an inlined compare and load. Where a helper thread may run, the next
// blocks are read while this one is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "environment/file_helper.h"
#include "environment/file_system.h"

namespace vornak {

class InputChannel {
 public:
  static constexpr int kEndOfData = -1;
  static constexpr std::size_t kDefaultBlock = 256 * 1024;
  // Readable bytes after the block's data: the end mark, then zeros or earlier data, so that a
  // record's bytes may be looked at in whole 64-byte windows past the data.
  static constexpr std::size_t kSlack = 512;

  // `read_ahead` asks for the helper thread; without one (or where none can be had) the channel
  // reads each block when it needs it.
  InputChannel(FileSystem& files, int handle, std::size_t block_size, bool read_ahead);
  ~InputChannel();
  InputChannel(const InputChannel&) = delete;
  InputChannel& operator=(const InputChannel&) = delete;

  // The next data byte (0 to 255), or kEndOfData, which stays once reached.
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

  // The data bytes already in the block from the read index on, for taking many at once (kSlack
  // more bytes can be read past them); none are loaded here. After skip_ready(n) they count as
  // taken; unread_byte may follow only a read_byte.
  const std::uint8_t* ready_data() const { return block_.get() + read_index_; }
  std::size_t ready_size() const { return data_end_ - read_index_; }
  void skip_ready(std::size_t n) { read_index_ += n; }
  // The block's first byte, and the read index within it: scans of the whole block (see
  // common_record.h) key their work to these.
  const std::uint8_t* block_data() const { return block_.get(); }
  std::size_t read_index() const { return read_index_; }
  // Counts the blocks loaded: a new count means new bytes at block_data().
  std::uint64_t blocks_loaded() const { return blocks_loaded_; }
  std::size_t block_size() const { return block_size_; }

  // Data bytes taken so far, counted from the file's start.
  std::uint64_t bytes_taken() const { return block_start_ + read_index_; }

  // Closes the file. Returns 0 or the error number of the refusal; closed either way.
  int close();

 private:
  struct Block {
    std::unique_ptr<std::uint8_t[]> data;
    bool settled = false;  // the read is finished and measured
    long error = 0;
    std::size_t size = 0;
    bool ends_data = false;
  };

  int read_byte_after_block();
  bool load_block();
  void settle_read();
  void read_further();
  std::unique_ptr<std::uint8_t[]> new_block() const;

  FileSystem& files_;
  int handle_;
  bool closed_ = false;
  std::size_t block_size_;

  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t read_index_ = 0;
  std::size_t data_end_ = 0;
  bool data_ended_ = false;  // the data end in this block: an end mark, or the end of the file
  std::uint64_t block_start_ = 0;
  std::uint64_t blocks_loaded_ = 0;

  // The blocks after this one, in file order, read ahead one at a time: the read of the last is
  // in flight until it is settled.
  static constexpr int kReadAhead = 2;
  Block ahead_[kReadAhead];
  int ahead_count_ = 0;
  std::unique_ptr<FileHelper> reader_;
};

}  // namespace vornak
