// A file system for the micro-benchmarks: every file opened for reading holds the same bytes,
// kept in memory, and every write is taken whole and dropped, so a writer can run for as long
// as a benchmark likes in flat memory.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "environment/file_system.h"

namespace vornak::bench {

class BenchFileSystem final : public FileSystem {
 public:
  explicit BenchFileSystem(std::string_view readable = {}) : readable_(readable) {}

  std::size_t bytes_written = 0;

  // One reader at a time: opening rewinds it.
  Opening open_for_reading(const std::string&) override {
    position_ = 0;
    return kReader;
  }
  Opening create_for_writing(const std::string&) override { return kWriter; }
  long read(int handle, void* buffer, std::size_t size) override {
    if (handle != kReader) return -EBADF;
    std::size_t n = std::min(size, readable_.size() - position_);
    std::memcpy(buffer, readable_.data() + position_, n);
    position_ += n;
    return static_cast<long>(n);
  }
  long write(int handle, const void*, std::size_t size) override {
    if (handle != kWriter) return -EBADF;
    bytes_written += size;
    return static_cast<long>(size);
  }
  int close(int) override { return 0; }

 private:
  static constexpr int kReader = 0;
  static constexpr int kWriter = 1;
  std::string_view readable_;
  std::size_t position_ = 0;
};

}  // namespace vornak::bench
