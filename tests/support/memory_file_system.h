// An in-memory file system for the tests and the fuzz targets: named files as byte strings, with
// faults to order (a refusal at opening, a read error after some bytes, a disk that holds only so
// many bytes, a read that returns few bytes at a time).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "environment/file_system.h"

namespace vornak::testing {

class MemoryFileSystem final : public vornak::FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, int> open_refusals;  // name -> errno returned at opening
  long read_error_after = -1;                // fail reads with EIO once this many bytes are read
  int reads = 0;                             // the read calls made
  long disk_capacity = -1;                   // bytes the disk can take in all written files
  std::size_t largest_read = static_cast<std::size_t>(-1);  // at most this much per read
  int close_refusal = 0;                                    // errno returned by every close
  int open_handles = 0;

  Opening open_for_reading(const std::string& name) override {
    if (auto it = open_refusals.find(name); it != open_refusals.end()) return -it->second;
    if (files.find(name) == files.end()) return -ENOENT;
    return add_handle(name, false);
  }
  Opening create_for_writing(const std::string& name) override {
    if (auto it = open_refusals.find(name); it != open_refusals.end()) return -it->second;
    files[name].clear();
    return add_handle(name, true);
  }
  long read(int handle, void* buffer, std::size_t size) override {
    ++reads;
    Handle& h = handles_.at(static_cast<std::size_t>(handle));
    const std::string& data = files.at(h.name);
    if (read_error_after >= 0 && static_cast<long>(h.position) >= read_error_after) return -EIO;
    std::size_t left = h.position < data.size() ? data.size() - h.position : 0;
    std::size_t n = std::min({size, left, largest_read});
    if (read_error_after >= 0)
      n = std::min(n, static_cast<std::size_t>(read_error_after) - h.position);
    std::memcpy(buffer, data.data() + h.position, n);
    h.position += n;
    return static_cast<long>(n);
  }
  long write(int handle, const void* buffer, std::size_t size) override {
    Handle& h = handles_.at(static_cast<std::size_t>(handle));
    if (!h.writable) return -EBADF;
    std::size_t n = size;
    if (disk_capacity >= 0) {
      std::size_t room = static_cast<std::size_t>(disk_capacity) - used_;
      if (room == 0) return -ENOSPC;
      n = std::min(n, room);
    }
    files.at(h.name).append(static_cast<const char*>(buffer), n);
    used_ += n;
    return static_cast<long>(n);
  }
  int close(int handle) override {
    Handle& h = handles_.at(static_cast<std::size_t>(handle));
    if (h.open) --open_handles;
    h.open = false;
    return close_refusal != 0 ? -close_refusal : 0;
  }

 private:
  struct Handle {
    std::string name;
    std::size_t position = 0;
    bool writable = false;
    bool open = true;
  };
  int add_handle(const std::string& name, bool writable) {
    handles_.push_back(Handle{name, 0, writable, true});
    ++open_handles;
    return static_cast<int>(handles_.size() - 1);
  }
  std::vector<Handle> handles_;
  std::size_t used_ = 0;
};

}  // namespace vornak::testing
