// Every end of the run takes the same care, a terminating signal and a fault of the program
// included: the listing's gathered bytes go to the file, and the terminal gets its modes and its
// cursor back.
//
// An end signal (INT, TERM, HUP, QUIT) is only noted by its handler, which is installed without
// restarting calls: a read or a write that blocks on a pipe, a FIFO, a terminal or a device
// returns, and the main line, which looks after every such call and at every block, ends the run
// itself (end_run_if_signalled). A fault of the program (SEGV, BUS, ILL, FPE, ABRT) is ended in
// its handler, with async-signal-safe calls over the state published here.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

namespace vornak {

// The listing's bytes not yet handed to write(), as the ending finds them: no byte is handed to
// it twice, on a pipe either.
struct PendingOutput {
  struct Region {
    std::atomic<const char*> data{nullptr};
    std::atomic<std::size_t> size{0};
  };
  int descriptor = -1;
  Region filling;
  // A write failed: what did not fit is dropped, and nothing more goes to the file.
  std::atomic<bool> failed{false};
};

// What gives the terminal back, as bytes to write and the modes to restore. The bytes are a
// constant of the program's, which outlives every restore.
struct TerminalRestore {
  int descriptor = -1;
  bool has_modes = false;
  termios saved_modes{};
  std::string_view bytes;
};

// Installs the handlers for the end signals and for the program's own faults. A signal ignored
// at the start stays ignored.
void install_end_signal_handlers();

// The end signal noted and not yet acted on, or 0.
extern volatile sig_atomic_t noted_end_signal;
[[noreturn]] void end_run_by_signal();

// When an end signal has come: the published block written once (without waiting on a reader
// that does not read), the terminal given back, and the process ended by that signal with its
// default action, so that a second one ends it at once. Returns when none has come.
inline void end_run_if_signalled() {
  if (noted_end_signal != 0) [[unlikely]]
    end_run_by_signal();
}

// The listing's block and the terminal, as the handlers find them. One output is published at a
// time (the program writes one listing); publishing nullptr withdraws.
void publish_pending_output(const PendingOutput* output);
void withdraw_pending_output(const PendingOutput* output);
void publish_terminal_restore(const TerminalRestore* restore);

// The same work the handlers do, from the main line: the published block into its file and
// the terminal given back. Used after the regular end has already flushed, it finds nothing.
void give_back_terminal_now();

}  // namespace vornak
