// Bytes from a terminal's keyboard -> one key code. A key with a character gives its code (in
// the display's code page for a character typed as UTF-8); a key that terminals send as an escape
// sequence (function, cursor and editing keys, Alt combinations) is one key with code 0.
#pragma once

#include <cstdint>

#include "console/terminal_port.h"

namespace vornak {

// The key whose first byte is `first`, its further bytes read from `port` as far as the key goes
// and no further, each within kSequenceFollowMs. A key cut short by a pause or the input's end is
// what has arrived: Escape alone is 27.
int decode_key(TerminalPort& port, std::uint8_t first);

}  // namespace vornak
