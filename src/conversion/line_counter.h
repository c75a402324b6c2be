// The line of a byte of a file, for places met in order: the file is read once, from its start,
// as far as the places asked for, and never again (a CR not followed by LF ends a line, as an LF
// does). It is opened only when the first place is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "environment/file_system.h"

namespace vornak {

class LineCounter {
 public:
  // `readable` false: the file may not be read again, and no line is known.
  LineCounter(FileSystem& files, std::string name, bool readable = true)
      : files_(files), name_(std::move(name)), failed_(!readable) {}
  ~LineCounter();
  LineCounter(const LineCounter&) = delete;
  LineCounter& operator=(const LineCounter&) = delete;

  // The 1-based line of the byte at 1-based position `byte`, which is never before the last one
  // asked for; 0 when the file cannot be read as far.
  std::uint64_t line_of(std::uint64_t byte);

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  bool fill();

  FileSystem& files_;
  std::string name_;
  int handle_ = -1;
  bool failed_ = false;
  std::unique_ptr<char[]> block_;
  std::size_t at_ = 0, size_ = 0;  // the block's bytes not yet counted are [at_, size_)
  std::uint64_t counted_ = 0;      // bytes of the file counted
  std::uint64_t line_ends_ = 0;
  bool cr_last_ = false;  // the last byte counted was a CR, whose line end waits for the next
};

}  // namespace vornak
