#include "console/key_decoder.h"

#include "console/cp437.h"

namespace vornak {
namespace {

constexpr std::uint8_t kEscape = 27, kDelete = 127, kBackspace = 8;

}  // namespace

KeyDecoder::Step KeyDecoder::finish(int key) {
  key_ = key;
  state_ = State::start;
  alt_ = false;
  length_ = 0;
  return Step::done;
}

KeyDecoder::Step KeyDecoder::go_on(State next) {
  state_ = next;
  return Step::more;
}

KeyDecoder::Step KeyDecoder::start_utf8(std::uint8_t lead) {
  // How many bytes follow a character's first byte, by its range; none for any other byte.
  const int following = lead >= 0xC2 && lead <= 0xDF   ? 1
                        : lead >= 0xE0 && lead <= 0xEF ? 2
                        : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                       : 0;
  if (following == 0) return finish(0);
  remaining_ = following;
  code_point_ = lead & (0x3F >> following);
  return go_on(State::utf8);
}

KeyDecoder::Step KeyDecoder::feed(std::uint8_t byte) {
  if (++length_ > kLongestSequence) return finish(0);
  switch (state_) {
    case State::start:
      if (byte == kEscape) return go_on(State::escape);
      // The Backspace key of most terminals sends DEL; the PC keyboard gives 8 for it.
      if (byte == kDelete) return finish(kBackspace);
      if (byte < 0x80) return finish(byte);
      return start_utf8(byte);
    case State::escape:
    case State::escape_escape:
      if (byte == '[') return go_on(State::csi_first);
      if (byte == 'O') return go_on(State::ss3);
      if (byte == kEscape && state_ == State::escape)  // Alt with a key that is a sequence
        return go_on(State::escape_escape);
      if (byte >= 0x80) {  // Alt with a character typed as UTF-8
        alt_ = true;
        return start_utf8(byte);
      }
      return finish(0);  // Alt with a plain key
    case State::csi_first:
      // The Linux console's F1 to F5: ESC [ [ A to E.
      if (byte == '[') return go_on(State::linux_function);
      state_ = State::csi;
      [[fallthrough]];
    case State::csi:
      if (byte >= 0x20 && byte <= 0x3F) return Step::more;  // parameters and intermediates
      return finish(0);                                     // the final byte, or a stray one
    case State::linux_function:
      return finish(0);
    case State::ss3:
      if (byte >= 0x30 && byte <= 0x3F) return Step::more;  // modifier parameters
      return finish(0);
    case State::utf8:
      if ((byte & 0xC0) != 0x80) return finish(0);
      code_point_ = code_point_ << 6 | (byte & 0x3F);
      if (--remaining_ > 0) return Step::more;
      return finish(alt_ ? 0 : code_for_code_point(code_point_));
  }
  return finish(0);
}

int KeyDecoder::cut_short() {
  finish(state_ == State::escape ? kEscape : 0);  // Escape alone is a key
  return key_;
}

}  // namespace vornak
