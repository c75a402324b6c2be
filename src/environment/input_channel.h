// The index's channel. Its data are the file's bytes before the first 1Ah, the old disks' mark of
// a text's end, or the whole file when there is none. It reads large blocks and looks for the
// mark once a block, so that taking a byte stays an inlined compare and load; it reads each block
// on the one thread, when the reader needs it, so the bytes land in the cache of the core that
// takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "environment/file_system.h"

namespace vornak {

// The one file the run reads through an input channel: the index, found in any case.
inline constexpr const char kIndexName[] = "VORNAK.IDX";

class InputChannel {
 public:
  static constexpr int kEndOfData = -1;
  static constexpr std::size_t kDefaultBlock = 256 * 1024;
  // Readable bytes after the block's data (zeros, or what an earlier read left), so that a
  // record's bytes may be looked at in whole 64-byte windows past the data.
  static constexpr std::size_t kSlack = 512;

  // `name` is the file's, for the diagnostic of a refusal.
  InputChannel(FileSystem& files, int handle, std::size_t block_size, std::string name);
  ~InputChannel();
  InputChannel(const InputChannel&) = delete;
  InputChannel& operator=(const InputChannel&) = delete;

  // The next data byte (0 to 255), or kEndOfData, which stays once reached.
  int read_byte() {
    if (next_ < data_end_ || load_block()) [[likely]]
      return *next_++;
    return kEndOfData;
  }
  // Gives back the byte read_byte last returned; allowed only right after a read_byte that
  // returned a byte, not kEndOfData.
  void unread_byte() { --next_; }
  // True exactly when read_byte now would yield kEndOfData. Takes no byte.
  bool at_end_of_data() { return next_ >= data_end_ && !load_block(); }
  // Reads the first block, as opening does.
  void load_first_block() { load_block(); }

  // The data bytes already in the block from the read position on, for taking many at once (kSlack
  // more bytes can be read past them); none are loaded here. After skip_ready(n) they count as
  // taken; unread_byte may follow only a read_byte.
  const std::uint8_t* ready_data() const { return next_; }
  std::size_t ready_size() const { return static_cast<std::size_t>(data_end_ - next_); }
  void skip_ready(std::size_t n) { next_ += n; }

  // Data bytes taken so far, counted from the file's start.
  std::uint64_t bytes_taken() const {
    return block_start_ + static_cast<std::uint64_t>(next_ - block_.get());
  }

  // Closes the file. Returns 0 or the error number of the refusal; closed either way.
  int close();

 private:
  bool load_block();

  FileSystem& files_;
  int handle_;
  std::string name_;
  bool closed_ = false;
  std::size_t block_size_;

  std::unique_ptr<std::uint8_t[]> block_;
  // The next byte to take and the end of the block's data, as pointers: a byte is taken with no
  // index to add to the block's address.
  const std::uint8_t* next_ = block_.get();
  const std::uint8_t* data_end_ = block_.get();
  bool data_ended_ = false;  // the data end in this block: an end mark, or the end of the file
  std::uint64_t block_start_ = 0;
};

}  // namespace vornak
