// A helper thread that reads or writes whole blocks of one file while the channel goes on with
// another:
// one request at a time, each made in order, so the file sees the same calls in the same order as
// when the channel makes them itself. Only for handles the file layer allows
// to be used from another thread; the thread takes no signal, so the end signals reach the main
// line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "environment/file_system.h"

namespace vornak {

class BlockWorker {
 public:
  // What a request did: the bytes read or written and, when it failed or stopped early, why:
  // -errno, or kTookNothing when the file took no more bytes.
  static constexpr long kTookNothing = 1;
  struct Result {
    std::size_t done = 0;
    long error = 0;
    // A read's first byte equal to its `mark`, counted from the block's start; `done` if none.
    std::size_t marked_at = 0;
  };

  BlockWorker(FileSystem& files, int handle);
  // Waits for the request in flight, then ends the thread.
  ~BlockWorker();
  BlockWorker(const BlockWorker&) = delete;
  BlockWorker& operator=(const BlockWorker&) = delete;

  // One read of at most `size` bytes into `block`, as one call of the file layer; the thread
  // also finds the first `mark` byte in what it read, so the channel's thread need not.
  void start_read(std::uint8_t* block, std::size_t size, std::uint8_t mark);
  // Every byte of `data` written, through as many calls as the file layer needs.
  void start_write(const char* data, std::size_t size);
  bool busy() const { return in_flight_; }
  // True when the request in flight has finished: finish() then gives its result at once.
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Waits for the request in flight and gives its result; nothing in flight gives an empty one.
  Result finish();

 private:
  enum class Request : std::uint8_t { none, read, write, stop };
  void run();
  void start(Request request, void* data, std::size_t size);
  Result do_read();
  Result do_write();

  FileSystem& files_;
  int handle_;
  bool in_flight_ = false;  // the channel's view; only the channel's thread reads it

  std::mutex mutex_;
  std::condition_variable changed_;
  Request request_ = Request::none;  // what the thread is asked to do; none once it is done
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint8_t mark_ = 0;
  Result result_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace vornak
