// Bytes from a terminal's keyboard -> one key code. A key with a character gives its code (in
// the display's code page for a character typed as UTF-8); a key that terminals send as an escape
// sequence (function, cursor and editing keys, Alt combinations) is one key with code 0.
#pragma once

#include <cstdint>

namespace vornak {

class KeyDecoder {
 public:
  enum class Step { more, done };

  // Takes the key's next byte. On `done`, key() holds the code and the decoder starts afresh.
  Step feed(std::uint8_t byte);
  // No further byte came in time: the key is what has arrived (Escape alone is 27).
  int cut_short();
  int key() const { return key_; }

 private:
  enum class State { start, escape, escape_escape, csi_first, csi, linux_function, ss3, utf8 };
  Step finish(int key);
  Step go_on(State next);  // the key goes on in state `next`
  Step start_utf8(std::uint8_t lead);

  static constexpr int kLongestSequence = 32;

  State state_ = State::start;
  bool alt_ = false;
  int remaining_ = 0;
  int length_ = 0;
  char32_t code_point_ = 0;
  int key_ = 0;
};

}  // namespace vornak
