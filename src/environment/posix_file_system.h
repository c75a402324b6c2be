// The real file layer: POSIX descriptors; every refusal is returned as -errno. Names are matched as
// an old disk would match them: when the exact name is missing, the one file of the directory that
// equals it without regard to case is taken.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "environment/file_system.h"

namespace vornak {

class PosixFileSystem final : public FileSystem {
 public:
  Opening open_for_reading(const std::string& name) override;
  // Replaces, in place, the one file whose name equals `name` without regard to case when the
  // exact name is missing, and refuses (EEXIST) when two or more do; otherwise creates (or
  // empties) `name` itself. A name that leads to a file open for reading (through a link) is
  // refused with EACCES before anything is emptied.
  Opening create_for_writing(const std::string& name) override;
  long read(int handle, void* buffer, std::size_t size) override;
  long write(int handle, const void* buffer, std::size_t size) override;
  int close(int handle) override;
  int native_descriptor(int handle) const override { return handle; }

 private:
  // A file open for reading, by its descriptor: a listing must not empty it.
  struct ReadFile {
    int descriptor;
    dev_t device;
    ino_t inode;
  };

  std::vector<ReadFile> reading_;
};

}  // namespace vornak
