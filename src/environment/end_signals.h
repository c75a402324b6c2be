// Every end of the run takes the same care, a terminating signal and a fault of the program
// included: the listing's gathered bytes go to the file, and the terminal gets its modes and its
// cursor back. The handlers use only async-signal-safe calls over state published here.
#pragma once

#include <signal.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vornak {

// The listing's bytes not known to be in the file, as the handlers find them. The main line
// changes them only while the end signals are held (see EndSignalsHeld), so a handler sees
// either the state before a write() or the one after it.
struct PendingOutput {
  struct Region {
    std::atomic<const char*> data{nullptr};
    std::atomic<std::size_t> size{0};
  };
  int descriptor = -1;
  // The bytes after those already handed to write(): no byte is handed to it twice.
  Region filling;
  // A write failed: what did not fit is dropped, and nothing more goes to the file.
  std::atomic<bool> failed{false};
};

// Holds the end signals back for the life of a scope: one arriving meanwhile is handled when the
// scope ends.
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// What gives the terminal back, as bytes to write and the modes to restore.
struct TerminalRestore {
  int descriptor = -1;
  bool has_modes = false;
  alignas(8) unsigned char saved_modes[128] = {};  // a struct termios, kept opaque here
  char bytes[64] = {};
  std::size_t byte_count = 0;
};

// Installs the handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT (flush, give back, end by the
// same signal) and for the program's own faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT).
void install_end_signal_handlers();

// Output blocks and the terminal, as the handlers find them. Publishing nullptr withdraws.
void publish_pending_output(const PendingOutput* output);
void withdraw_pending_output(const PendingOutput* output);
void publish_terminal_restore(const TerminalRestore* restore);

// The same work the handlers do, from the main line: every published block into its file and
// the terminal given back. Used after the regular end has already flushed, it finds nothing.
void give_back_terminal_now();

}  // namespace vornak
