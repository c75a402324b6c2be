// The process's own descriptors as a terminal port: raw mode on a terminal input, taken without
// losing what was typed ahead, and given back at the end, a signal or a fault included. After
// the key, the terminal's interrupt and quit characters deliver their signals again.
#pragma once

#include <termios.h>

#include <string_view>

#include "console/terminal_port.h"
#include "environment/end_signals.h"

namespace vornak {

class PosixTerminalPort final : public TerminalPort {
 public:
  // Puts `input` in raw mode when it is a terminal, and publishes for the signal handlers what
  // gives the terminal back: `restore_bytes` written to `output`, then the modes.
  PosixTerminalPort(int input, int output, std::string_view restore_bytes);
  ~PosixTerminalPort() override { give_back(); }
  PosixTerminalPort(const PosixTerminalPort&) = delete;
  PosixTerminalPort& operator=(const PosixTerminalPort&) = delete;

  void write(std::string_view bytes) override;
  int read_byte(int timeout_ms) override;
  bool input_is_terminal() const override { return input_is_terminal_; }
  Clock::time_point now() const override { return Clock::now(); }
  void sleep_until(Clock::time_point when) override;
  void give_back() override;
  int write_fault() const override { return write_fault_; }
  int signal_of_key(int byte) const override;
  void let_keys_signal() override;

 private:
  int input_;
  int output_;
  bool input_is_terminal_ = false;
  bool ended_ = false;
  bool given_back_ = false;
  bool keys_signal_ = false;
  int write_fault_ = 0;
  termios saved_modes_{};
  TerminalRestore restore_;
};

}  // namespace vornak
