/*
 * Runs one thread that writes blocks handed over through request_, under one mutex and one
 * condition variable. start_write posts a block, run writes it and sets request_ back to none, and
 * finish waits for that and takes the result. The caller must call finish before the next
 * start_write, which does not wait itself, and must leave the block's bytes untouched until then.
 */
#include "environment/file_helper.h"

#include <sched.h>
#include <signal.h>

#include <cerrno>
#include <new>

namespace vornak {

int usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

std::unique_ptr<FileHelper> FileHelper::start(FileSystem& files, int handle) {
  std::unique_ptr<FileHelper> helper(new (std::nothrow) FileHelper(files, handle));
  if (helper == nullptr) return nullptr;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return nullptr;
  pthread_attr_setstacksize(&attributes, kStackSize);
  // A thread starts with its creator's signal mask: all blocked, so from its first instruction.
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  int failed = pthread_create(&helper->thread_, &attributes, thread_main, helper.get());
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  pthread_attr_destroy(&attributes);
  if (failed != 0) return nullptr;
  return helper;
}

FileHelper::~FileHelper() {
  // Stop overwrites request_, so a write the thread has not yet picked up would be lost without
  // this wait.
  finish();
  {
    std::lock_guard lock(mutex_);
    request_ = Request::stop;
  }
  changed_.notify_all();
  pthread_join(thread_, nullptr);
}

void* FileHelper::thread_main(void* self) {
  static_cast<FileHelper*>(self)->run();
  return nullptr;
}

void FileHelper::start_write(const char* data, std::size_t size) {
  {
    std::lock_guard lock(mutex_);
    request_ = Request::write;
    data_ = data;
    size_ = size;
  }
  in_flight_ = true;
  changed_.notify_all();
}

long FileHelper::finish() {
  if (!in_flight_) return 0;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return request_ == Request::none; });
  in_flight_ = false;
  return result_;
}

void FileHelper::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return request_ != Request::none; });
    if (request_ == Request::stop) return;
    // Written without the lock; request_ stays at write meanwhile, which keeps finish waiting
    // until result_ is set.
    lock.unlock();
    long result = write_block();
    lock.lock();
    result_ = result;
    request_ = Request::none;
    changed_.notify_all();
  }
}

long FileHelper::write_block() {
  std::size_t done = 0;
  while (done < size_) {
    long wrote = files_.write(handle_, data_ + done, size_ - done);
    if (wrote == -EINTR) continue;
    if (wrote < 0) return wrote;
    // Retrying a write that takes nothing could loop forever.
    if (wrote == 0) return kTookNothing;
    // If 60 of 100 bytes went out, the next call writes 40 from data_ + 60.
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

}  // namespace vornak
