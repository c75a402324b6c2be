/*
 * Feeds scripted bytes to read_key_through and checks the key codes that come back. Each case goes
 * through keys_from, which loads a FakePort and reads until the script is empty, so a whole input
 * is compared with its whole list of keys. FakePort counts as a terminal unless told otherwise,
 * and the escape sequences here are decoded on that footing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/fake_port.h"
#include "console/terminal_port.h"

namespace vornak {
namespace {

constexpr int kPause = TerminalPort::kTimedOut;

// Every key that a terminal's bytes make, read as the console reads them.
std::vector<int> keys_from(std::vector<int> bytes) {
  testing::FakePort port;
  port.input.assign(bytes.begin(), bytes.end());
  // The script must shrink with every call, or this loop would not end. Input that ends inside a
  // key adds no extra key: {27} alone gives just {27}.
  std::vector<int> keys;
  while (!port.input.empty()) keys.push_back(read_key_through(port));
  return keys;
}

// Going through unsigned char keeps bytes above 127 positive: "é" becomes 195, 169.
std::vector<int> bytes_of(const std::string& text) {
  return std::vector<int>(reinterpret_cast<const unsigned char*>(text.data()),
                          reinterpret_cast<const unsigned char*>(text.data()) + text.size());
}

TEST(KeyDecoderTest, TerminalBytesBecomeOneKeyEach) {
  struct Case {
    const char* name;
    std::vector<int> bytes;
    std::vector<int> keys;
  };
  // A key with no character of its own is expected as 0, and a UTF-8 character as its code page
  // 437 byte, so "é" gives 0x82.
  const Case cases[] = {
      {"letters and digits", bytes_of("aZ7"), {'a', 'Z', '7'}},
      {"Enter", {13}, {13}},
      {"Ctrl-C is an ordinary key", {3}, {3}},
      {"Backspace, sent as DEL", {127}, {8}},
      {"Escape alone, told by the pause after it", {27, kPause}, {27}},
      {"Escape at the input's end", {27}, {27}},
      {"Escape twice, with pauses", {27, kPause, 27, kPause}, {27, 27}},
      {"F1 in its xterm form", bytes_of("\x1bOP"), {0}},
      {"F1 in its VT form", bytes_of("\x1b[11~"), {0}},
      {"F1 on the Linux console", bytes_of("\x1b[[A"), {0}},
      {"arrows", bytes_of("\x1b[A\x1b[D\x1bOB"), {0, 0, 0}},
      {"an arrow with Ctrl", bytes_of("\x1b[1;5C"), {0}},
      {"F12 with Shift, in the old SS3 form", bytes_of("\x1bO2P"), {0}},
      {"editing keys", bytes_of("\x1b[2~\x1b[3~\x1b[5~"), {0, 0, 0}},
      {"Alt-x", bytes_of("\x1bx"), {0}},
      {"Alt with an arrow", bytes_of("\x1b\x1b[A"), {0}},
      {"Alt-[ alone, cut short by the pause", {27, '[', kPause}, {0}},
      {"a sequence takes nothing of the next key", bytes_of("\x1b[Aq\x1bxq"), {0, 'q', 0, 'q'}},
      {"a character typed as UTF-8 gives its code", bytes_of("é½░"), {0x82, 0xAB, 0xB0}},
      {"a character the display lacks", bytes_of("€"), {0}},
      {"Alt with a UTF-8 character", bytes_of("\x1bé!"), {0, '!'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys_from(c.bytes), c.keys);
  }
}

// A key takes its own bytes and no more: the next key starts afresh. A runaway sequence still
// ends, and the bytes after its end are keys of their own.
TEST(KeyDecoderTest, AKeyEndsWithItsLastByte) {
  EXPECT_EQ(keys_from(bytes_of("\x1b[15~a")), (std::vector<int>{0, 'a'}));
  // Forty bytes with no final letter or tilde. Where the reader gives up is left open; only the
  // leading 0 and the leftover '1' keys are fixed.
  const std::vector<int> keys = keys_from(bytes_of("\x1b[" + std::string(38, '1')));
  ASSERT_GT(keys.size(), 1u) << "the sequence never ended";
  EXPECT_EQ(keys.front(), 0);
  for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_EQ(keys[i], '1');
}

}  // namespace
}  // namespace vornak
