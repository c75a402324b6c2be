#include "environment/end_signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vornak {
namespace {

constexpr int kOutputSlots = 4;
std::atomic<const PendingOutput*> outputs[kOutputSlots];
std::atomic<const TerminalRestore*> terminal{nullptr};

static_assert(sizeof(termios) <= sizeof(TerminalRestore::saved_modes));

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
}

// Writes a region's bytes at their own offset; true when all of them went.
bool write_region(int descriptor, const PendingOutput::Region& region) {
  std::size_t fill = region.fill.load(std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_acquire);
  const char* data = region.data.load(std::memory_order_relaxed);
  off_t offset = static_cast<off_t>(region.file_offset.load(std::memory_order_relaxed));
  std::size_t done = 0;
  while (done < fill) {
    ssize_t wrote =
        ::pwrite(descriptor, data + done, fill - done, offset + static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && errno == ESPIPE) {
      write_all(descriptor, data + done, fill - done);
      return true;
    }
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Async-signal-safe: pwrite at each block's own offset, so a block the main line (or its helper
// thread) has just written lands on the same bytes again and the file stays a prefix of the
// listing. The block being filled follows the one being written only when that one went whole.
void flush_outputs() {
  for (auto& slot : outputs) {
    const PendingOutput* out = slot.load(std::memory_order_acquire);
    if (out == nullptr) continue;
    if (write_region(out->descriptor, out->writing)) write_region(out->descriptor, out->filling);
  }
}

void restore_terminal() {
  const TerminalRestore* restore = terminal.exchange(nullptr, std::memory_order_acq_rel);
  if (restore == nullptr) return;
  write_all(restore->descriptor, restore->bytes, restore->byte_count);
  if (restore->has_modes) {
    termios modes;
    __builtin_memcpy(&modes, restore->saved_modes, sizeof(modes));
    tcsetattr(restore->descriptor, TCSADRAIN, &modes);
  }
}

void on_end_signal(int signal_number) {
  int saved_errno = errno;
  flush_outputs();
  restore_terminal();
  // End by the same signal, with its default action.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal_number, &plain, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  errno = saved_errno;
}

}  // namespace

void install_end_signal_handlers() {
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                     SIGBUS, SIGILL,  SIGFPE, SIGABRT};
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  sigfillset(&action.sa_mask);
  for (int signal_number : kSignals) {
    // A signal the caller ignores (nohup, a background job) stays ignored. (After exec, every
    // other disposition is the default one.)
    struct sigaction found {};
    if (sigaction(signal_number, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) == 0 &&
        found.sa_handler == SIG_IGN)
      continue;
    sigaction(signal_number, &action, nullptr);
  }
  // A closed output pipe shows as a failed write, not as an end without the listing's flush.
  signal(SIGPIPE, SIG_IGN);
}

void publish_pending_output(const PendingOutput* output) {
  for (auto& slot : outputs) {
    const PendingOutput* empty = nullptr;
    if (slot.compare_exchange_strong(empty, output, std::memory_order_acq_rel)) return;
  }
}

void withdraw_pending_output(const PendingOutput* output) {
  for (auto& slot : outputs) {
    const PendingOutput* expected = output;
    slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  }
}

void publish_terminal_restore(const TerminalRestore* restore) {
  terminal.store(restore, std::memory_order_release);
}

void give_back_terminal_now() {
  flush_outputs();
  restore_terminal();
}

}  // namespace vornak
