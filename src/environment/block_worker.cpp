/*
 * Carries out file reads and writes on a helper thread, handed over through a single request slot
 * guarded by a mutex. A start call fills the slot and wakes the thread, which makes the file
 * calls, stores the result and empties the slot; finish waits for the empty slot and takes the
 * result. The slot holds one request, so each read or write must be finished before the next is
 * started.
 */
#include "environment/block_worker.h"

#include <cerrno>
#include <cstring>

#include "environment/helper_thread.h"

namespace vornak {

BlockWorker::BlockWorker(FileSystem& files, int handle) : files_(files), handle_(handle) {
  thread_ = start_helper_thread([this] { run(); });
}

BlockWorker::~BlockWorker() {
  // Without this wait, the stop request could overwrite one the thread has not yet taken.
  finish();
  start(Request::stop, nullptr, 0);
  thread_.join();
}

void BlockWorker::start(Request request, void* data, std::size_t size) {
  {
    std::lock_guard lock(mutex_);
    request_ = request;
    done_.store(false, std::memory_order_relaxed);
    data_ = data;
    size_ = size;
  }
  // A stop leaves no result to collect, so it does not count as in flight.
  in_flight_ = request != Request::stop;
  changed_.notify_all();
}

void BlockWorker::start_read(std::uint8_t* block, std::size_t size, std::uint8_t mark) {
  mark_ = mark;
  start(Request::read, block, size);
}

void BlockWorker::start_write(const char* data, std::size_t size) {
  start(Request::write, const_cast<char*>(data), size);
}

BlockWorker::Result BlockWorker::finish() {
  // Without this check a second finish would hand out the previous result again.
  if (!in_flight_) return {};
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return request_ == Request::none; });
  in_flight_ = false;
  return result_;
}

void BlockWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return request_ != Request::none; });
    if (request_ == Request::stop) return;
    Request request = request_;
    // The file call runs unlocked; the slot stays filled meanwhile, which keeps finish waiting.
    lock.unlock();
    Result result = request == Request::read ? do_read() : do_write();
    lock.lock();
    result_ = result;
    request_ = Request::none;
    done_.store(true, std::memory_order_release);
    changed_.notify_all();
  }
}

BlockWorker::Result BlockWorker::do_read() {
  long got;
  do {
    got = files_.read(handle_, data_, size_);
  } while (got == -EINTR);
  // A short read is not continued: the caller gets what one call gave, and 0 bytes with no error
  // at the end of the file.
  if (got < 0) return {0, got, 0};
  auto done = static_cast<std::size_t>(got);
  const void* mark = std::memchr(data_, mark_, done);
  return {done, 0,
          mark == nullptr ? done
                          : static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) -
                                                     static_cast<const std::uint8_t*>(data_))};
}

BlockWorker::Result BlockWorker::do_write() {
  const char* data = static_cast<const char*>(data_);
  std::size_t done = 0;
  while (done < size_) {
    long wrote = files_.write(handle_, data + done, size_ - done);
    if (wrote == -EINTR) continue;
    if (wrote < 0) return {done, wrote, 0};
    // If 6 of 10 bytes are written and the next call takes none, the result is 6 done with
    // kTookNothing.
    if (wrote == 0) return {done, kTookNothing, 0};
    done += static_cast<std::size_t>(wrote);
  }
  return {done, 0, 0};
}

}  // namespace vornak
