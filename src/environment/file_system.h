// What the channels need of files: five operations by handle, and one way of comparing names.
// Every refusal is a POSIX errno value, which error_for_errno turns into the run's error number;
// the channel that asked, which knows the file's name, notes it for the diagnostic.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace vornak {

// Names are compared as an old disk compares them: the ASCII letters without regard to case,
// every other byte as it is.
inline char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// What an opening gives back: the handle, and what the diagnostic should say of the file. A bare
// handle or -errno converts to one that has nothing more to say.
struct Opening {
  Opening(int handle_or_error, std::string found_name = {}, std::string refusal_reason = {})
      : handle(handle_or_error), name(std::move(found_name)), reason(std::move(refusal_reason)) {}
  int handle;  // >= 0, or -errno
  // The name the file was found under, which may differ in case from the one asked for; empty:
  // the one asked for.
  std::string name;
  // For a refusal whose errno alone would mislead (a name that matches several files), its words.
  std::string reason;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The file must exist; nothing is created.
  virtual Opening open_for_reading(const std::string& name) = 0;
  // Creates the file, or empties an existing one.
  virtual Opening create_for_writing(const std::string& name) = 0;
  // Bytes read, 0 once the file has no more, or -errno.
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
