#include "console/terminal_port.h"

#include "console/key_decoder.h"

namespace vornak {

int read_key_through(TerminalPort& port) {
  int byte = port.read_byte(TerminalPort::kWaitForever);
  if (byte < 0) return 0;
  if (!port.input_is_terminal()) return byte;
  KeyDecoder decoder;
  while (decoder.feed(static_cast<std::uint8_t>(byte)) == KeyDecoder::Step::more) {
    byte = port.read_byte(kSequenceFollowMs);
    if (byte < 0) return decoder.cut_short();
  }
  return decoder.key();
}

}  // namespace vornak
