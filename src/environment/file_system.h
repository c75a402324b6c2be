// What the channels need of files: five operations by handle. Every refusal is a POSIX errno
// value, which error_for_errno turns into the run's error number.
#pragma once

#include <cstddef>
#include <string>

namespace vornak {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A handle >= 0, or -errno. The file must exist; nothing is created.
  virtual int open_for_reading(const std::string& name) = 0;
  // Creates the file, or empties an existing one. A handle >= 0, or -errno.
  virtual int create_for_writing(const std::string& name) = 0;
  // Bytes read (0 at the end of the file), or -errno.
  virtual long read(int handle, void* buffer, std::size_t size) = 0;
  // Bytes written (fewer than `size` when the medium is full), or -errno.
  virtual long write(int handle, const void* buffer, std::size_t size) = 0;
  // 0, or -errno.
  virtual int close(int handle) = 0;
  // The operating system's descriptor behind a handle, for the signal-time flush; -1 when the
  // handle has none (an in-memory file).
  virtual int native_descriptor(int /*handle*/) const { return -1; }
};

}  // namespace vornak
