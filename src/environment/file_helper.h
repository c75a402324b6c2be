// A helper thread that writes the listing's full block behind while the main line fills the
// next. One request at a time, each asked for in order, so the file sees the same calls in the
// same order as when the channel makes them itself. The thread takes no signal (the end signals
// reach the main line), has a small stack of its own, and is only a help: where it cannot be
// started, the channel does the work itself.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "environment/file_system.h"

namespace vornak {

// The CPUs this process may run on (its affinity mask), at least 1.
int usable_cpus();

class FileHelper {
 public:
  // The thread only waits and writes: a small stack is plenty.
  static constexpr std::size_t kStackSize = 64 * 1024;
  // What a write gave: 0 when every byte is written, the -errno it failed with, or kTookNothing
  // when the file took no more bytes (the disk is full).
  static constexpr long kTookNothing = 1;

  // The thread for `handle`, or nullptr when no thread can be had.
  static std::unique_ptr<FileHelper> start(FileSystem& files, int handle);
  // Waits for the request in flight, then ends the thread.
  ~FileHelper();
  FileHelper(const FileHelper&) = delete;
  FileHelper& operator=(const FileHelper&) = delete;

  // Every byte of `data` written, through as many calls as the file layer needs.
  void start_write(const char* data, std::size_t size);
  // Waits for the request in flight and gives its result; with nothing in flight, 0.
  long finish();

 private:
  enum class Request : std::uint8_t { none, write, stop };
  FileHelper(FileSystem& files, int handle) : files_(files), handle_(handle) {}
  static void* thread_main(void* self);
  void run();
  long write_block();

  FileSystem& files_;
  int handle_;
  bool in_flight_ = false;  // the main line's view; only the main line reads it

  std::mutex mutex_;
  std::condition_variable changed_;
  Request request_ = Request::none;  // what the thread is asked to do; none once it is done
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  long result_ = 0;
  pthread_t thread_{};
};

}  // namespace vornak
