// The process's own descriptors as a terminal port: raw mode on a terminal input, taken without
// losing what was typed ahead, and given back at the end, a signal or a fault included. After
// the key, the terminal's interrupt and quit characters deliver their signals again.
#pragma once

#include <string_view>
#include <thread>

#include "console/terminal_port.h"
#include "environment/end_signals.h"

namespace vornak {

class PosixTerminalPort final : public TerminalPort {
 public:
  // Puts `input` in raw mode when it is a terminal, and publishes for the signal handlers what
  // gives the terminal back: `restore_bytes` (a constant, kept by reference) written to `output`,
  // then the modes. With `show_on_key_terminal`, when the key is read from a terminal that
  // `output` is not, what is written goes to that terminal too (standard error when it is that
  // terminal, else the terminal opened by its name), so that the prompt is never out of sight.
  PosixTerminalPort(int input, int output, std::string_view restore_bytes,
                    bool show_on_key_terminal = false);
  ~PosixTerminalPort() override;
  PosixTerminalPort(const PosixTerminalPort&) = delete;
  PosixTerminalPort& operator=(const PosixTerminalPort&) = delete;

  void write(std::string_view bytes) override;
  int read_byte(int timeout_ms) override;
  bool input_is_terminal() const override { return input_is_terminal_; }
  Clock::time_point now() const override { return Clock::now(); }
  void sleep_until(Clock::time_point when) override { std::this_thread::sleep_until(when); }
  void give_back() override;
  int write_fault() const override { return write_fault_; }
  int signal_of_key(int byte) const override;
  void let_keys_signal() override;

 private:
  int input_;
  int output_;
  // The key's terminal, where output is not it: standard error, or the terminal opened by its name
  // (above 2, the standard descriptors being open); -1 when none.
  int mirror_ = -1;
  bool input_is_terminal_ = false;
  bool ended_ = false;
  bool given_back_ = false;
  bool keys_signal_ = false;
  int write_fault_ = 0;
  TerminalRestore restore_;  // its modes are the terminal's as they were found
};

}  // namespace vornak
