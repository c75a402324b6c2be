#include "environment/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "environment/write_all.h"

namespace vornak {
namespace {

// The listing's channel: the one output the program writes in blocks.
std::atomic<const PendingOutput*> published_output{nullptr};
std::atomic<const TerminalRestore*> terminal{nullptr};

// (SIGXCPU is the CPU-time limit running out: the run ends as it would by any other request.)
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// A signal the caller ignores (nohup, a background job) stays ignored: every end signal not
// ignored has this program's handler. (After exec, every other disposition is the default one.)
bool ignored(int signal_number) {
  struct sigaction found {};
  return sigaction(signal_number, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) == 0 &&
         found.sa_handler == SIG_IGN;
}

// A pipe or FIFO whose reader has stopped must not hold the ending: the listing's descriptors
// stop blocking (they are this program's own opens; on a regular file this changes nothing).
void stop_blocking_output() {
  const PendingOutput* out = published_output.load(std::memory_order_acquire);
  if (out == nullptr) return;
  int flags = fcntl(out->descriptor, F_GETFL);
  if (flags >= 0) fcntl(out->descriptor, F_SETFL, flags | O_NONBLOCK);
}

// Only notes the signal (the first one), and makes the call now blocking or about to block on
// the listing return.
void on_end_signal(int signal_number) {
  int saved_errno = errno;
  if (noted_end_signal == 0) noted_end_signal = signal_number;
  stop_blocking_output();
  errno = saved_errno;
}

// The listing's block and the terminal given back, then the end by the same signal, with its
// default action. It is also the handler of a fault of the program itself: the same ending.
[[noreturn]] void end_by(int signal_number) {
  give_back_terminal_now();
  signal(signal_number, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached: the default action of every one of them ends
}

}  // namespace

volatile sig_atomic_t noted_end_signal = 0;

void install_end_signal_handlers() {
  struct sigaction noting {};  // no SA_RESTART among its flags: a blocked call returns with EINTR
  noting.sa_handler = on_end_signal;
  sigemptyset(&noting.sa_mask);
  for (int signal_number : kEndSignals)
    if (!ignored(signal_number)) sigaction(signal_number, &noting, nullptr);
  struct sigaction ending {};
  ending.sa_handler = end_by;
  sigfillset(&ending.sa_mask);
  for (int signal_number : kFaultSignals)
    if (!ignored(signal_number)) sigaction(signal_number, &ending, nullptr);
  // A closed output pipe shows as a failed write, not as an end without the listing's flush.
  signal(SIGPIPE, SIG_IGN);
  // Past a limit on the file's size (ulimit -f) a write fails with EFBIG, reported as a full disk
  // is, where the default action would end the program with the listing's block unwritten.
  signal(SIGXFSZ, SIG_IGN);
}

void end_run_by_signal() {
  const int signal_number = noted_end_signal;
  // A second end signal, during the last write or the terminal's restoring, ends it at once.
  for (int other : kEndSignals)
    if (!ignored(other)) signal(other, SIG_DFL);
  stop_blocking_output();
  end_by(signal_number);
}

void publish_pending_output(const PendingOutput* output) {
  published_output.store(output, std::memory_order_release);
}

void withdraw_pending_output(const PendingOutput* output) {
  published_output.compare_exchange_strong(output, nullptr, std::memory_order_acq_rel);
}

void publish_terminal_restore(const TerminalRestore* restore) {
  terminal.store(restore, std::memory_order_release);
}

// Async-signal-safe throughout.
void give_back_terminal_now() {
  // The block being filled, where the file stands.
  const PendingOutput* out = published_output.load(std::memory_order_acquire);
  if (out != nullptr && !out->failed.load(std::memory_order_acquire)) {
    std::size_t size = out->filling.size.load(std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_acquire);
    write_all(out->descriptor,
              std::string_view(out->filling.data.load(std::memory_order_relaxed), size));
  }
  // Then the terminal, once: its restore is taken out as it is used.
  const TerminalRestore* restore = terminal.exchange(nullptr, std::memory_order_acq_rel);
  if (restore == nullptr) return;
  write_all(restore->descriptor, restore->bytes);
  if (restore->has_modes) tcsetattr(restore->descriptor, TCSADRAIN, &restore->saved_modes);
}

}  // namespace vornak
