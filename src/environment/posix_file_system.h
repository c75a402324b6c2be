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
};

}  // namespace vornak
