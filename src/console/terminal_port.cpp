#include "console/terminal_port.h"

#include <csignal>

#include "console/key_decoder.h"
#include "environment/end_signals.h"

namespace vornak {
namespace {

int one_key(TerminalPort& port) {
  int byte = port.read_byte(TerminalPort::kWaitForever);
  if (byte < 0) return 0;
  if (!port.input_is_terminal()) return byte;
  // The interrupt or quit key ends the program here, before anything is opened.
  if (int signal_number = port.signal_of_key(byte)) {
    std::raise(signal_number);
    end_run_if_signalled();
  }
  return decode_key(port, static_cast<std::uint8_t>(byte));
}

}  // namespace

int read_key_through(TerminalPort& port) {
  int key = one_key(port);
  port.let_keys_signal();
  return key;
}

}  // namespace vornak
