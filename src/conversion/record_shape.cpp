#include "conversion/record_shape.h"

#include <algorithm>
#include <bit>

#include "conversion/field_scan.h"

namespace vornak {
namespace {

constexpr std::uint8_t kComma = ',';
constexpr std::uint8_t kQuote = '"';
constexpr std::size_t kFieldBuffer = 255;

constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';

}  // namespace

const std::uint8_t* after_common_separator(const std::uint8_t* p, const std::uint8_t* end) {
  if (p >= end) return nullptr;
  if (*p == kComma) return p + 1;
  if (*p == kCr) {
    ++p;
  } else if (*p == kLf) {
    ++p;
    if (p < end && (*p == kCr || *p == kLf)) ++p;
  } else {
    return nullptr;
  }
  while (p < end && *p == kLf) ++p;
  return p < end ? p : nullptr;
}

bool find_record_shape(const std::uint8_t* data, std::size_t ready, RecordShape& shape) {
  if (ready < kShapeWindow) return false;  // every byte looked at below is data
  // The first three texts, with their quotes among the first 64 bytes.
  std::uint64_t quotes = byte_marks<64>(data, kQuote);
  if ((quotes & 1) == 0) return false;
  unsigned at[8] = {0};  // the quotes' places
  quotes &= quotes - 1;
  for (int i = 1; i < 6; ++i) {
    if (quotes == 0) return false;
    at[i] = static_cast<unsigned>(std::countr_zero(quotes));
    quotes &= quotes - 1;
  }
  if (at[2] != at[1] + 2 || at[4] != at[3] + 2 || data[at[1] + 1] != kComma ||
      data[at[3] + 1] != kComma || data[at[5] + 1] != kComma)
    return false;
  // The numbers, each ended by a comma within the next 32 bytes; the fourth comma comes right
  // before the description's opening quote.
  const unsigned numbers_at = at[5] + 2;
  auto commas = static_cast<std::uint32_t>(byte_marks<32>(data + numbers_at, kComma));
  unsigned ends[4];
  for (unsigned& end : ends) {
    if (commas == 0) return false;
    end = static_cast<unsigned>(std::countr_zero(commas));
    commas &= commas - 1;
  }
  at[6] = numbers_at + ends[3] + 1;
  if (data[at[6]] != kQuote) return false;
  unsigned from = 0;
  for (int i = 0; i < 4; ++i) {
    DigitRun run = take_digit_run(data + numbers_at + from);
    if (run.count == 0 || run.count != ends[i] - from) return false;
    shape.numbers[i] = static_cast<float>(run.value);
    from = ends[i] + 1;
  }
  // The description, closed within the field buffer's 255 bytes, and its separator.
  const std::size_t limit = std::min<std::size_t>(ready - (at[6] + 1), kFieldBuffer);
  // Most descriptions close within 64 bytes, found without a loop.
  std::uint64_t closing = limit >= 64 ? byte_marks<64>(data + at[6] + 1, kQuote) : 0;
  std::size_t size = closing != 0 ? static_cast<std::size_t>(std::countr_zero(closing))
                                  : find_quote(data + at[6] + 1, limit);
  if (size >= limit) return false;
  at[7] = at[6] + 1 + static_cast<unsigned>(size);
  const std::uint8_t* next = after_common_separator(data + at[7] + 1, data + ready);
  if (next == nullptr) return false;

  shape.line = nullptr;
  shape.line_size = 0;
  shape.continues_run = false;
  shape.start = data;
  shape.length = static_cast<std::uint32_t>(next - data);
  for (int i = 0; i < 4; ++i) {
    shape.text_at[i] = static_cast<std::uint8_t>(at[2 * i] + 1);
    shape.text_size[i] = static_cast<std::uint8_t>(at[2 * i + 1] - at[2 * i] - 1);
  }
  return true;
}

}  // namespace vornak
