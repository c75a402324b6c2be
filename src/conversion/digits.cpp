/*
 * The out-of-line half of the digit reader and writer: one loop carries a run on word by word, the
 * other produces digits from the last backwards.
 */
#include "conversion/digits.h"

namespace vornak::digit_words {
namespace {

// Up to eight bytes as one word; the missing bytes are zeros, which are no digits.
std::uint64_t load_part(const unsigned char* data, std::size_t size) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, data, size < 8 ? size : 8);
  return load(bytes);
}

}  // namespace

DigitRun read_long_run(const unsigned char* data, std::size_t size, std::size_t readable,
                       DigitRun run) {
  while (run.count < size) {
    const unsigned char* at = data + run.count;
    std::size_t left = size - run.count;
    // For 11 digits the caller brings 8; this pass keeps three bytes, multiplies the value by
    // 1000, adds them and stops.
    if (!extend_run(run,
                    readable - run.count >= 8 ? first_bytes(load(at), left) : load_part(at, left)))
      break;
  }
  return run;
}

std::size_t write_large(std::uint64_t value, char* out, std::size_t width, char fill) {
  char text[24];
  char* const end = text + sizeof text;
  char* first = end;
  // Tested at the end, so zero still yields one digit.
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  auto count = static_cast<std::size_t>(end - first);
  if (width == 0) width = count;
  // 12345 in width 3 leaves "345".
  if (count >= width) {
    std::memcpy(out, end - width, width);
  } else {
    std::memset(out, fill, width - count);
    std::memcpy(out + width - count, first, count);
  }
  return width;
}

}  // namespace vornak::digit_words
