#include "console/terminal_port.h"

#include <csignal>

#include "console/cp437.h"
#include "environment/end_signals.h"

namespace vornak {
namespace {

constexpr int kEscape = 27, kDelete = 127, kBackspace = 8;
// A sequence that runs on longer ends at its 33rd byte, as a key with code 0.
constexpr int kLongestSequence = 32;

// The rest of a key from a terminal whose first byte is `first`: its further bytes as far as the
// key goes and no further, each within kSequenceFollowMs. A key cut short by a pause or the
// input's end is what has arrived: Escape alone is 27.
int decode_key(TerminalPort& port, std::uint8_t first) {
  // The key's next byte; less than 0 when none came in time, or when it makes the key too long
  // (it is taken all the same).
  int length = 1;
  auto next = [&port, &length] {
    const int byte = port.read_byte(kSequenceFollowMs);
    return byte >= 0 && ++length > kLongestSequence ? TerminalPort::kTimedOut : byte;
  };
  // A character typed as UTF-8 from its first byte: its code, or 0 with Alt, for a character
  // the display lacks or for bytes that make none.
  auto character = [&next](int lead, bool alt) {
    // How many bytes follow a character's first byte, by its range; none for any other byte.
    const int following = lead >= 0xC2 && lead <= 0xDF   ? 1
                          : lead >= 0xE0 && lead <= 0xEF ? 2
                          : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                         : 0;
    if (following == 0) return 0;
    char32_t code_point = static_cast<char32_t>(lead & (0x3F >> following));
    for (int i = 0; i < following; ++i) {
      const int byte = next();
      if (byte < 0 || (byte & 0xC0) != 0x80) return 0;
      code_point = code_point << 6 | static_cast<char32_t>(byte & 0x3F);
    }
    return alt ? 0 : static_cast<int>(code_for_code_point(code_point));
  };

  // The Backspace key of most terminals sends DEL; the PC keyboard gives 8 for it.
  if (first == kDelete) return kBackspace;
  if (first >= 0x80) return character(first, false);
  if (first != kEscape) return first;
  int byte = next();
  if (byte < 0) return kEscape;        // Escape alone is a key
  if (byte == kEscape) byte = next();  // Alt with a key that is a sequence
  if (byte == '[') {
    byte = next();
    if (byte == '[') {
      next();  // the Linux console's F1 to F5: ESC [ [ A to E
    } else {
      while (byte >= 0x20 && byte <= 0x3F) byte = next();  // parameters and intermediates
    }
    return 0;  // after the final byte, a stray one, or none in time
  }
  if (byte == 'O') {
    byte = next();
    while (byte >= 0x30 && byte <= 0x3F) byte = next();  // modifier parameters
    return 0;
  }
  if (byte >= 0x80) return character(byte, true);  // Alt with a character typed as UTF-8
  return 0;  // Alt with a plain key (a third Escape among them), or nothing in time after two
}

}  // namespace

int read_key_through(TerminalPort& port) {
  int key = port.read_byte(TerminalPort::kWaitForever);
  if (key < 0) {
    key = 0;
  } else if (port.input_is_terminal()) {
    // The interrupt or quit key ends the program here, before anything is opened.
    if (int signal_number = port.signal_of_key(key)) {
      std::raise(signal_number);
      end_run_if_signalled();
    }
    key = decode_key(port, static_cast<std::uint8_t>(key));
  }
  port.let_keys_signal();
  return key;
}

}  // namespace vornak
