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

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// Async-signal-safe: the block being filled, where the file stands.
void flush_outputs() {
  for (auto& slot : outputs) {
    const PendingOutput* out = slot.load(std::memory_order_acquire);
    if (out == nullptr || out->failed.load(std::memory_order_acquire)) continue;
    std::size_t size = out->filling.size.load(std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_acquire);
    write_all(out->descriptor, out->filling.data.load(std::memory_order_relaxed), size);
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

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

EndSignalsHeld::EndSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kEndSignals) sigaddset(&held, signal_number);
  pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

EndSignalsHeld::~EndSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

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
