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

KeyDecoder::Step KeyDecoder::start_utf8(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    remaining_ = 1;
    code_point_ = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    remaining_ = 2;
    code_point_ = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    remaining_ = 3;
    code_point_ = lead & 0x07;
  } else {
    return finish(0);  // not a character's first byte
  }
  state_ = State::utf8;
  return Step::more;
}

KeyDecoder::Step KeyDecoder::feed(std::uint8_t byte) {
  if (++length_ > kLongestSequence) return finish(0);
  switch (state_) {
    case State::start:
      if (byte == kEscape) {
        state_ = State::escape;
        return Step::more;
      }
      // The Backspace key of most terminals sends DEL; the PC keyboard gives 8 for it.
      if (byte == kDelete) return finish(kBackspace);
      if (byte < 0x80) return finish(byte);
      return start_utf8(byte);
    case State::escape:
    case State::escape_escape:
      if (byte == '[') {
        state_ = State::csi_first;
        return Step::more;
      }
      if (byte == 'O') {
        state_ = State::ss3;
        return Step::more;
      }
      if (byte == kEscape && state_ == State::escape) {  // Alt with a key that is a sequence
        state_ = State::escape_escape;
        return Step::more;
      }
      if (byte >= 0x80) {  // Alt with a character typed as UTF-8
        alt_ = true;
        return start_utf8(byte);
      }
      return finish(0);  // Alt with a plain key
    case State::csi_first:
      if (byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
        state_ = State::linux_function;
        return Step::more;
      }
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
  bool lone_escape = state_ == State::escape;
  finish(lone_escape ? kEscape : 0);
  return key_;
}

}  // namespace vornak
