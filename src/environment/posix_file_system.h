// The real file layer: POSIX descriptors; every refusal is returned as -errno.
#pragma once

#include "environment/file_system.h"

namespace vornak {

class PosixFileSystem final : public FileSystem {
 public:
  int open_for_reading(const std::string& name) override;
  int create_for_writing(const std::string& name) override;
  long read(int handle, void* buffer, std::size_t size) override;
  long write(int handle, const void* buffer, std::size_t size) override;
  int close(int handle) override;
  int native_descriptor(int handle) const override { return handle; }
  // Regular files only: their calls never wait on another process, and a block written twice at
  // its offset (by the signal-time flush) lands the same bytes.
  bool allows_background_io(int handle) const override;
};

}  // namespace vornak
