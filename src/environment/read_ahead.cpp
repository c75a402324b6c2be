/*
 * Reads one block at a time on a second thread. start_read() posts a request under the mutex,
 * run() takes it, reads with the mutex released and stores the result, and finish() waits for that
 * and returns it. The request's fields are read unlocked, so a second start_read() must wait until
 * finish() has returned.
 */
#include "environment/read_ahead.h"

#include <sched.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace vornak {

int usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call also fails where the kernel's CPU mask is larger than cpu_set_t; the count then falls
  // back to 1.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

std::unique_ptr<ReadAhead> ReadAhead::start(FileSystem& files, int handle) {
  std::unique_ptr<ReadAhead> worker(new (std::nothrow) ReadAhead(files, handle));
  if (worker == nullptr) return nullptr;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return nullptr;
  pthread_attr_setstacksize(&attributes, kStackSize);
  // A thread starts with its creator's signal mask: all blocked, so from its first instruction.
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  int failed = pthread_create(&worker->thread_, &attributes, thread_main, worker.get());
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  pthread_attr_destroy(&attributes);
  if (failed != 0) return nullptr;
  return worker;
}

ReadAhead::~ReadAhead() {
  // A read under way must end first: run() sets request_ to none after it, which would wipe out a
  // stop posted meanwhile and leave the join waiting forever.
  finish();
  {
    std::lock_guard lock(mutex_);
    request_ = Request::stop;
  }
  changed_.notify_all();
  pthread_join(thread_, nullptr);
}

void* ReadAhead::thread_main(void* self) {
  static_cast<ReadAhead*>(self)->run();
  return nullptr;
}

void ReadAhead::start_read(std::uint8_t* block, std::size_t size, std::uint8_t mark) {
  {
    std::lock_guard lock(mutex_);
    request_ = Request::read;
    done_.store(false, std::memory_order_relaxed);
    block_ = block;
    size_ = size;
    mark_ = mark;
  }
  in_flight_ = true;
  changed_.notify_all();
}

ReadAhead::Result ReadAhead::finish() {
  if (!in_flight_) return {};
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return request_ == Request::none; });
  in_flight_ = false;
  return result_;
}

void ReadAhead::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return request_ != Request::none; });
    if (request_ == Request::stop) return;
    lock.unlock();
    Result result = read_block();
    lock.lock();
    result_ = result;
    request_ = Request::none;
    done_.store(true, std::memory_order_release);
    changed_.notify_all();
  }
}

ReadAhead::Result ReadAhead::read_block() {
  long got;
  do {
    got = files_.read(handle_, block_, size_);
  } while (got == -EINTR);
  if (got < 0) return {0, got, 0};
  auto done = static_cast<std::size_t>(got);
  const void* mark = std::memchr(block_, mark_, done);
  // The third value is the offset of the first mark, or the byte count when there is none: 10
  // bytes with a mark at offset 4 give {10, 0, 4}, without one {10, 0, 10}.
  return {done, 0,
          mark == nullptr
              ? done
              : static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - block_)};
}

}  // namespace vornak
