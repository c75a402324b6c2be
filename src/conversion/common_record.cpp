#include "conversion/common_record.h"

#include <bit>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "conversion/digits.h"
#include "conversion/listing_writer.h"
#include "environment/byte_copy.h"

namespace vornak {
namespace {

constexpr std::uint8_t kQuote = '"';
constexpr std::uint8_t kComma = ',';
constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';

constexpr std::size_t kLongestText = 254;  // a quoted text that the field buffer closes
constexpr std::size_t kLongestNumber = 9;  // digits: exact in 32 bits, and in single precision
constexpr std::uint64_t kSevenPlaces = 10'000'000;
static_assert(kBinaryTypeCode == 8);  // the one digit that makes the letter B

// The entry line: the name before the type letter at column 15, the letter, the length piece
// (blank, seven places, blank), the date piece (seven places, blank), the description's piece
// (blank, text), the line end.
constexpr std::size_t kLetterAt = kTypeLetterColumn - 1;
constexpr std::size_t kLengthAt = kLetterAt + 2;
constexpr std::size_t kDateAt = kLengthAt + 8;
constexpr std::size_t kDescriptionAt = kDateAt + 9;
constexpr std::size_t kLongestLine = kDescriptionAt + kLongestText + 2;
// A heading block with the longest pair, and the line after it.
constexpr std::size_t kLongestHeading = kHeadingBytesBesidesPair + 2 * kLongestText;
constexpr std::size_t kRoomForARecord = kLongestHeading + kLongestLine + 32;

// The quotes among the 64 bytes at `data`, a bit each, the first byte lowest.
std::uint64_t quote_bits(const std::uint8_t* data) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8(static_cast<char>(kQuote));
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote)));
    bits |= std::uint64_t{found} << (16 * i);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) bits |= std::uint64_t{data[i] == kQuote} << i;
  return bits;
#endif
}

// The four numbers' bytes, `size` of them at `data` (48 readable): four runs of 1 to 9 digits,
// each followed by a comma, and nothing else. Where the commas stand, a bit each.
struct NumberCommas {
  bool valid;
  std::uint64_t commas;
};
[[gnu::always_inline]] inline NumberCommas number_commas(const std::uint8_t* data,
                                                         std::size_t size) {
  constexpr std::size_t kShortest = 8, kLongest = 4 * (kLongestNumber + 1);
  if (size < kShortest || size > kLongest) return {false, 0};
  std::uint64_t commas = 0, digits = 0;
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(static_cast<char>(kComma));
  // '0' to '9' moved to the bottom of the signed range, where one compare finds them.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
  const __m128i above_nine = _mm_set1_epi8(static_cast<char>(0x80 + 10));
  for (int i = 0; i < 3; ++i) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
    auto c = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, comma)));
    auto d = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(chunk, shift), above_nine)));
    commas |= std::uint64_t{c} << (16 * i);
    digits |= std::uint64_t{d} << (16 * i);
  }
#else
  for (std::size_t i = 0; i < size; ++i) {
    commas |= std::uint64_t{data[i] == kComma} << i;
    digits |= std::uint64_t{data[i] >= '0' && data[i] <= '9'} << i;
  }
#endif
  const std::uint64_t all = (std::uint64_t{1} << size) - 1;
  commas &= all;
  digits &= all;
  // Every byte a digit or a comma, none first or doubled, and four commas, the last one last:
  // with the lowest three cleared, only the last byte's is left.
  std::uint64_t fourth = commas & (commas - 1);
  fourth &= fourth - 1;
  fourth &= fourth - 1;
  // No run of ten digits: a bit left set after the runs of two, four, eight and ten are
  // folded starts one.
  static_assert(kLongestNumber == 9);
  const std::uint64_t two = digits & (digits >> 1), four = two & (two >> 2);
  const std::uint64_t ten = four & (four >> 4) & (two >> 8);
  bool valid = (commas | digits) == all && (commas & 1) == 0 && (commas & (commas >> 1)) == 0 &&
               fourth == std::uint64_t{1} << (size - 1) && ten == 0;
  return {valid, commas};
}

// A whole number of `size` digits at `digits` as the entry line shows it: a blank and seven
// places, in `out`; false when it takes more than seven. Without leading zeros, the digits are
// the number's text as they stand; with them, the value is read and written again.
[[gnu::always_inline]] inline bool seven_places(const std::uint8_t* digits, std::size_t size,
                                                char (&out)[8]) {
  if (size <= 7 && (digits[0] != '0' || size == 1)) {
    // Eight bytes ending with the last digit (the record's earlier bytes stand before it), the
    // ones before the digits turned into blanks.
    std::uint64_t word;
    std::memcpy(&word, digits + size - 8, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const std::uint64_t before = (std::uint64_t{1} << (8 * (8 - size))) - 1;
    word = (word & ~before) | (0x2020202020202020u & before);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out, &word, sizeof word);
    return true;
  }
  DigitRun run = read_digits(digits, size);
  if (run.value >= kSevenPlaces) return false;
  out[0] = ' ';
  write_digits(run.value, out + 1, 7, ' ');
  return true;
}

}  // namespace

// Words are marked a few kilobytes ahead of the walk, so that the bytes are still in the cache
// when the walk and the copies reach them.
void CommonRecords::mark_through(std::size_t word) {
  constexpr std::size_t kAhead = 64;
  std::size_t until = word + kAhead < words_ ? word + kAhead : words_;
  for (; marked_ < until; ++marked_) quotes_[marked_] = quote_bits(block_ + 64 * marked_);
}

std::size_t CommonRecords::take(InputChannel& in, OutputChannel& out, DirectoryPair& last) {
  const std::uint8_t* b = in.block_data();
  std::size_t at = in.read_index();
  const std::size_t end = at + in.ready_size();
  if (at >= end || b[at] != kQuote || out.column() != 0) return 0;
  if (in.blocks_loaded() != block_count_) {
    // A new block: its words are marked as the walk reaches them. The mask covers the block and
    // the word after its last byte, which the slack holds.
    static_assert(InputChannel::kSlack >= 64);
    std::size_t words = in.block_size() / 64 + 1;
    if (words > capacity_) {
      quotes_ = std::make_unique_for_overwrite<std::uint64_t[]>(words);
      capacity_ = words;
    }
    words_ = words;
    block_ = b;
    block_count_ = in.blocks_loaded();
    marked_ = 0;
  }

  // The first quote after `from` (which is in the data), or `end` when none is in the data's
  // words. (A quote found past the data stands at `end` or beyond, and fails the checks after it.)
  const std::size_t last_word = (end - 1) / 64;
  auto quote_after = [&](std::size_t from) __attribute__((always_inline))->std::size_t {
    ++from;
    std::size_t word = from / 64;
    if (word >= marked_) [[unlikely]]
      mark_through(word);
    std::uint64_t bits = quotes_[word] >> (from % 64);
    if (bits != 0) [[likely]]
      return from + static_cast<std::size_t>(std::countr_zero(bits));
    while (word < last_word) {
      if (++word >= marked_) mark_through(word);
      if (quotes_[word] != 0)
        return 64 * word + static_cast<std::size_t>(std::countr_zero(quotes_[word]));
    }
    return end;
  };

  std::size_t taken = 0;
  const std::size_t start = at;
  while (out.room() >= kRoomForARecord) {
    // Three texts each closed and followed by a comma and the next opening quote, the numbers,
    // then the description; a text at most kLongestText long, all of it in the data.
    if (b[at] != kQuote) break;
    const std::size_t open0 = at;
    const std::size_t close0 = quote_after(open0);
    if (close0 - open0 > kLongestText + 1 || close0 + 2 >= end || b[close0 + 1] != kComma ||
        b[close0 + 2] != kQuote)
      break;
    const std::size_t open1 = close0 + 2;
    const std::size_t close1 = quote_after(open1);
    if (close1 - open1 > kLongestText + 1 || close1 + 2 >= end || b[close1 + 1] != kComma ||
        b[close1 + 2] != kQuote)
      break;
    const std::size_t open2 = close1 + 2;
    const std::size_t close2 = quote_after(open2);
    if (close2 - open2 > kLongestText + 1 || close2 + 2 >= end || b[close2 + 1] != kComma) break;
    const std::size_t open3 = quote_after(close2);
    const std::size_t close3 = open3 < end ? quote_after(open3) : end;
    if (close3 - open3 > kLongestText + 1 || close3 + 2 >= end) break;
    // The four numbers between the name and the description, each followed by a comma.
    const std::size_t numbers_at = close2 + 2;
    const NumberCommas numbers = number_commas(b + numbers_at, open3 - numbers_at);
    if (!numbers.valid) break;
    std::uint64_t commas = numbers.commas;
    const std::size_t comma0 = numbers_at + static_cast<std::size_t>(std::countr_zero(commas));
    commas &= commas - 1;
    const std::size_t comma1 = numbers_at + static_cast<std::size_t>(std::countr_zero(commas));
    commas &= commas - 1;
    const std::size_t comma2 = numbers_at + static_cast<std::size_t>(std::countr_zero(commas));
    // The separator after the description, and the next record's first byte, in the data.
    std::size_t next = close3 + 2;
    const std::uint8_t after = b[close3 + 1];
    if (after == kCr) {
      next += b[next] == kLf;
      if (next >= end || b[next] == kLf) break;
    } else if (after == kLf) {
      if (b[next] == kCr || b[next] == kLf) break;
    } else if (after != kComma) {
      break;
    }
    // A name past the letter's column is the writer's.
    const std::size_t name_size = close2 - open2 - 1;
    if (name_size > kLetterAt) break;
    const std::size_t text_at[4] = {open0 + 1, open1 + 1, open2 + 1, open3 + 1};
    const std::size_t text_size[4] = {close0 - open0 - 1, close1 - open1 - 1, name_size,
                                      close3 - open3 - 1};
    // The length and the date in their seven places, or the writer's overflow form.
    char length_places[8], date_places[8];
    if (!seven_places(b + comma0 + 1, comma1 - comma0 - 1, length_places) ||
        !seven_places(b + comma2 + 1, open3 - comma2 - 2, date_places))
      break;
    // The type letter: B for a type code of 8, leading zeros or not.
    const std::size_t type_size = comma2 - comma1 - 1;
    const bool binary = type_size == 1
                            ? b[comma1 + 1] == '8'
                            : read_digits(b + comma1 + 1, type_size).value == kBinaryTypeCode;

    // The heading rule, byte for byte; the pair is copied only when it changes.
    std::string_view prefix(reinterpret_cast<const char*>(b + text_at[0]), text_size[0]);
    std::string_view name(reinterpret_cast<const char*>(b + text_at[1]), text_size[1]);
    if (prefix.size() != last.prefix.size() || name.size() != last.name.size() ||
        !same_bytes(prefix.data(), last.prefix.data(), prefix.size()) ||
        !same_bytes(name.data(), last.name.data(), name.size())) {
      write_directory_heading(out, prefix, name);
      last.prefix.assign(prefix);
      last.name.assign(name);
    }

    // The name and the description are copied in whole 16- and 32-byte pieces: the block has
    // slack after its data, and the listing's block room after the line.
    static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    static_assert(kLetterAt + 2 <= sizeof kBlanks && InputChannel::kSlack >= 48);
    char* line = out.room_data();
    std::memcpy(line, b + text_at[2], 16);
    std::memcpy(line + name_size, kBlanks, 16);
    std::memcpy(line + kLengthAt - 1, length_places, 8);
    std::memcpy(line + kDateAt - 1, date_places, 8);
    line[kLetterAt] = binary ? 'B' : 'A';
    line[kDescriptionAt - 2] = ' ';
    line[kDescriptionAt - 1] = ' ';
    for (std::size_t i = 0; i < text_size[3]; i += 32)
      std::memcpy(line + kDescriptionAt + i, b + text_at[3] + i, 32);
    line[kDescriptionAt + text_size[3]] = '\r';
    line[kDescriptionAt + text_size[3] + 1] = '\n';
    out.commit_line(kDescriptionAt + text_size[3] + 2);
    at = next;
    ++taken;
  }
  in.skip_ready(at - start);
  return taken;
}

}  // namespace vornak
