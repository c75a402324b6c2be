// The descriptors a terminal adapter talks through, and the clock it waits out a beep by; tests
// put a fake in their place. Also the reading of one key through such a port.
#pragma once

#include <chrono>
#include <string_view>

namespace vornak {

class TerminalPort {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kTimedOut = -1;  // read_byte: no byte within the wait
  static constexpr int kEnd = -2;       // read_byte: the input has ended, and stays ended
  static constexpr int kWaitForever = -1;

  virtual ~TerminalPort() = default;

  // All of `bytes` to the output, in one write where the system takes it whole.
  virtual void write(std::string_view bytes) = 0;
  // One input byte (0 to 255), waiting at most `timeout_ms` (kWaitForever: no limit).
  virtual int read_byte(int timeout_ms) = 0;
  // True when keys come from a terminal, as bytes of keys and escape sequences; false when the
  // input is a pipe or a file, whose bytes are taken one by one as they are.
  virtual bool input_is_terminal() const = 0;
  virtual Clock::time_point now() const = 0;
  virtual void sleep_until(Clock::time_point when) = 0;
  // The terminal's modes as they were found. Called once, at the end; a port whose terminal ends
  // without it gives them back as it is destroyed.
  virtual void give_back() = 0;
  // The errno value of the first write that failed, or 0.
  virtual int write_fault() const { return 0; }
  // The signal a key's byte stands for on this terminal (its interrupt or quit character, as
  // the terminal was set), or 0.
  virtual int signal_of_key(int /*byte*/) const { return 0; }
  // The keys have been read: from now on the terminal's interrupt and quit characters are
  // signals again, and nothing is echoed still.
  virtual void let_keys_signal() {}
};

// How long the rest of an escape sequence may take to follow its first byte: longer than any
// terminal needs to send a whole sequence, shorter than a person types two keys.
inline constexpr int kSequenceFollowMs = 100;

// One key (0 to 255): decoded from a terminal, one byte of any other input; 0 at the input's end.
// From a terminal, a key with a character gives its code (in the display's code page for a
// character typed as UTF-8); a key that terminals send as an escape sequence (function, cursor
// and editing keys, Alt combinations) is one key with code 0. The terminal's interrupt or quit
// character raises its signal instead, which ends the run through the end-signal handlers; where
// that signal is ignored it is a key like any other. Afterwards the terminal's signal characters
// work again.
int read_key_through(TerminalPort& port);

}  // namespace vornak
