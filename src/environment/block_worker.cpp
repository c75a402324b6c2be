#include "environment/block_worker.h"

#include <signal.h>

#include <cerrno>

namespace vornak {
namespace {

// Signals go to the main line, whose handlers know what to flush and give back.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

BlockWorker::BlockWorker(FileSystem& files, int handle) : files_(files), handle_(handle) {
  // The thread starts with the creating thread's signal mask: blocked here, so from its start.
  SignalsBlocked blocked;
  thread_ = std::thread([this] { run(); });
}

BlockWorker::~BlockWorker() {
  finish();
  start(Request::stop, nullptr, 0);
  thread_.join();
}

void BlockWorker::start(Request request, void* data, std::size_t size) {
  {
    std::lock_guard lock(mutex_);
    request_ = request;
    data_ = data;
    size_ = size;
  }
  in_flight_ = request != Request::stop;
  changed_.notify_all();
}

void BlockWorker::start_write(const char* data, std::size_t size) {
  start(Request::write, const_cast<char*>(data), size);
}

BlockWorker::Result BlockWorker::finish() {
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
    lock.unlock();
    Result result = do_write();
    lock.lock();
    result_ = result;
    request_ = Request::none;
    changed_.notify_all();
  }
}

BlockWorker::Result BlockWorker::do_write() {
  const char* data = static_cast<const char*>(data_);
  std::size_t done = 0;
  while (done < size_) {
    long wrote = files_.write(handle_, data + done, size_ - done);
    if (wrote == -EINTR) continue;
    if (wrote < 0) return {done, wrote};
    if (wrote == 0) return {done, kTookNothing};
    done += static_cast<std::size_t>(wrote);
  }
  return {done, 0};
}

}  // namespace vornak
