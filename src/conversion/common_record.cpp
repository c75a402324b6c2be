#include "conversion/common_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

// SSE2, which every x86-64 machine has (the program is built for x86-64 alone), and AVX-512 for
// the loop's second form, on the machines that have it.
#include <immintrin.h>

#include "conversion/digits.h"
#include "conversion/index_bytes.h"
#include "conversion/listing_writer.h"
#include "environment/byte_copy.h"

namespace vornak {
namespace {

// What the main loop's second form is compiled for: AVX-512's foundation (its 64-byte loads and
// moves), its byte compares into masks, and the bit instructions that come with them.
// machine_compares asks the machine for each: the byte compares' flag promises nothing without
// the foundation's, which the compiler uses too.
#define VORNAK_WIDE_TARGET "avx512f,avx512bw,avx512vl,bmi,bmi2"

// CR LF as two bytes stand in memory, read as one word (x86-64 is little-endian).
constexpr std::uint16_t kCrLf = kLf << 8 | kCr;

constexpr std::size_t kLongestText = 254;  // a quoted text that the field buffer closes
constexpr std::size_t kLongestNumber = 9;  // digits: exact in 32 bits, and in single precision
constexpr std::uint64_t kSevenPlaces = 10'000'000;
// The type code that makes the letter B, as a whole number (its single digit is also compared).
constexpr auto kBinaryCode = static_cast<std::uint64_t>(kBinaryTypeCode);
static_assert(kBinaryCode == kBinaryTypeCode && kBinaryCode == 8);

// The entry line, laid out as the writer lays it out: the name, the type letter in its column,
// then the picture's fields. The line is written in pieces of fixed places: a blank and the
// length's seven places, a blank and the date's, a blank, and the description after the blank
// the writer joins before it. The places come from the picture, and the picture must keep the
// pieces' shape.
constexpr std::string_view kPicture = ListingWriter::kEntryPicture;
constexpr std::size_t kLetterAt = kTypeLetterColumn - 1;
constexpr std::size_t kPictureAt = kLetterAt + 1;
constexpr std::size_t kLengthAt = kPictureAt + kPicture.find('#');
constexpr std::size_t kDateAt = kPictureAt + kPicture.find(" #", kLengthAt - kPictureAt) + 1;
constexpr std::size_t kDescriptionAt = kPictureAt + kPicture.find('&') + 1;
// True when the picture has a field of seven places at the line's place `at`, a blank on each
// side: the pieces of the length and the date.
consteval bool seven_places_at(std::size_t at) {
  const std::size_t in_picture = at - kPictureAt;
  return kPicture.substr(in_picture - 1, 9) == " ####### ";
}
static_assert(kLengthAt == kPictureAt + 1 && seven_places_at(kLengthAt) &&
              seven_places_at(kDateAt) && kDateAt == kLengthAt + 8 &&
              kPicture.substr(kDateAt + 7 - kPictureAt) == " &");
// The room an entry line takes in the listing's block besides its description's bytes: the
// columns before it, the line end, and the reach of the description's whole-piece copies (its
// first 64 bytes in any case, then 32 at a time) past its end.
constexpr std::size_t kLineRoomBesidesDescription = kDescriptionAt + 64;
// The room the longest record takes: a heading with the longest pair, and the longest line.
constexpr std::size_t kRoomForAnyRecord =
    kHeadingBytesBesidesPair + 2 * kLongestText + kLineRoomBesidesDescription + kLongestText;

// The quotes among the 64 bytes at `data`, a bit each, the first byte lowest.
std::uint64_t quote_bits(const std::uint8_t* data) {
  const __m128i quote = _mm_set1_epi8(static_cast<char>(kQuote));
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote)));
    bits |= std::uint64_t{found} << (16 * i);
  }
  return bits;
}

// The same in one compare, in the loop's AVX-512 form.
[[gnu::target(VORNAK_WIDE_TARGET)]] inline std::uint64_t quote_bits_wide(const std::uint8_t* data) {
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(data),
                                _mm512_set1_epi8(static_cast<char>(kQuote)));
}

// The numbers' bytes: the commas and the digits-or-commas among the 16 * Chunks bytes at `data`,
// a bit each, the first byte lowest.
constexpr std::size_t kNumbersWindow = 48;
struct NumberMarks {
  std::uint64_t commas;
  std::uint64_t numeric;
};
template <int Chunks>
[[gnu::always_inline]] inline NumberMarks number_marks(const std::uint8_t* data) {
  NumberMarks marks{0, 0};
  const __m128i comma = _mm_set1_epi8(static_cast<char>(kComma));
  // '0' to '9' moved to the bottom of the signed range, where one compare finds them.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
  const __m128i above_nine = _mm_set1_epi8(static_cast<char>(0x80 + 10));
  for (int i = 0; i < Chunks; ++i) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
    __m128i commas = _mm_cmpeq_epi8(chunk, comma);
    __m128i digits = _mm_cmplt_epi8(_mm_add_epi8(chunk, shift), above_nine);
    auto c = static_cast<unsigned>(_mm_movemask_epi8(commas));
    auto n = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(commas, digits)));
    marks.commas |= std::uint64_t{c} << (16 * i);
    marks.numeric |= std::uint64_t{n} << (16 * i);
  }
  return marks;
}

// The same for 32 bytes, in the loop's AVX-512 form.
[[gnu::target(VORNAK_WIDE_TARGET)]] inline NumberMarks number_marks_wide(const std::uint8_t* data) {
  const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
  const std::uint32_t commas =
      _mm256_cmpeq_epi8_mask(chunk, _mm256_set1_epi8(static_cast<char>(kComma)));
  const std::uint32_t digits =
      _mm256_cmplt_epu8_mask(_mm256_sub_epi8(chunk, _mm256_set1_epi8('0')), _mm256_set1_epi8(10));
  return {commas, commas | digits};
}

// The top five bits of a mask, which the bytes it marks never reach: set, they stop every count
// of trailing zeros at 59 to 63 for five bits taken off, so that none meets a word without a bit
// (and none needs a test for one). The second 64 bytes of a record keep two.
constexpr std::size_t kMarkedBytes = 59;
constexpr std::uint64_t kStopBits = ~std::uint64_t{0} << kMarkedBytes;
constexpr std::size_t kSecondWindowEnd = 64 + 62;
constexpr std::uint64_t kSecondStopBits = ~std::uint64_t{0} << (kSecondWindowEnd - 64);

// True when `lo <= x <= hi`, in one compare: an `x` below `lo` wraps round to far above `hi - lo`.
[[gnu::always_inline]] constexpr bool within(std::size_t x, std::size_t lo, std::size_t hi) {
  return x - lo <= hi - lo;
}

// The place of the lowest set bit of a word that has one.
[[gnu::always_inline]] inline std::size_t lowest_bit(std::uint64_t bits) {
  if (bits == 0) __builtin_unreachable();
  return static_cast<unsigned>(std::countr_zero(bits));
}

// The lowest set bit's place, and the bit taken off.
[[gnu::always_inline]] inline std::size_t take_lowest(std::uint64_t& bits) {
  const std::size_t place = lowest_bit(bits);
  bits &= bits - 1;
  return place;
}

// A whole number of `size` digits at `digits` as the entry line shows it: a blank and seven
// places, in `out`; false when it takes more than seven. Without leading zeros, the digits are
// the number's text as they stand; with them, the value is read and written again.
[[gnu::always_inline]] inline bool seven_places(const std::uint8_t* digits, std::size_t size,
                                                char (&out)[8]) {
  if (size <= 7 && (digits[0] != '0' || size == 1)) {
    // Eight bytes ending with the last digit (the record's earlier bytes stand before it), the
    // ones before the digits turned into blanks.
    static constexpr auto kBefore = [] {
      std::array<std::uint64_t, 8> before{};
      for (std::size_t n = 1; n < 8; ++n) before[n] = (std::uint64_t{1} << (8 * (8 - n))) - 1;
      return before;
    }();
    std::uint64_t word;
    std::memcpy(&word, digits + size - 8, sizeof word);
    const std::uint64_t before = kBefore[size];
    word = (word & ~before) | (0x2020202020202020u & before);
    std::memcpy(out, &word, sizeof word);
    return true;
  }
  DigitRun run = read_digits(digits, size);
  if (run.value >= kSevenPlaces) return false;
  out[0] = ' ';
  write_digits(run.value, out + 1, 7, ' ');
  return true;
}

// The place of the first quote among the `count` bytes at `data`, or `count` when none is there.
// Reads whole 64-byte windows. (Inline: out of line, it changes how the record loop is compiled,
// to a dozen instructions more a record.)
[[gnu::always_inline]] inline std::size_t quote_within(const std::uint8_t* data,
                                                       std::size_t count) {
  for (std::size_t from = 0; from < count; from += 64) {
    const std::uint64_t bits = quote_bits(data + from);
    if (bits != 0) return std::min(from + lowest_bit(bits), count);
  }
  return count;
}

// The places of a record's quotes, from its first byte (an opening quote): the three texts'
// closing ones and the description's two. Found only where the texts' quotes are among the
// first 59 bytes, each text's opening quote two bytes after the last one's closing quote, and
// the description's opening one among the first 126; the bytes are not looked at otherwise.
struct QuotePlaces {
  std::size_t close0, close1, close2, open3, close3;
  bool found;
};
// The quotes of a record's first 128 bytes.
struct QuoteMasks {
  std::uint64_t first, second;
};
template <bool kWide>
[[gnu::always_inline]] inline QuoteMasks quote_masks(const std::uint8_t* p) {
  if constexpr (kWide) return {quote_bits_wide(p), quote_bits_wide(p + 64)};
  return {quote_bits(p), quote_bits(p + 64)};
}
// The three texts' quotes, from the quotes of a record's first 64 bytes: the ones after the
// opening one. (A quote missing from the first 59 bytes counts as a stop bit's place, 59 or more,
// and fails the test on the last; so every quote before it is real.)
struct TextQuotes {
  std::size_t close0, open1, close1, open2, close2;
  bool found() const { return open1 == close0 + 2 && open2 == close1 + 2 && close2 < kMarkedBytes; }
};
[[gnu::always_inline]] inline TextQuotes text_quotes(std::uint64_t quotes0) {
  std::uint64_t quotes = (quotes0 & (quotes0 - 1)) | kStopBits;
  // (A braced list takes them in order.)
  return {take_lowest(quotes), take_lowest(quotes), take_lowest(quotes), take_lowest(quotes),
          take_lowest(quotes)};
}
[[gnu::always_inline]] inline QuotePlaces quote_places(const std::uint8_t* p, QuoteMasks masks) {
  QuotePlaces at{};
  const TextQuotes texts = text_quotes(masks.first);
  at.close2 = texts.close2;
  if (!texts.found()) return at;
  at.close0 = texts.close0;
  at.close1 = texts.close1;
  // The description's quotes, the next two: both in the first 64 bytes, the closing one after
  // them (most often), or both after them; a place of 126 or more in the second 64 is a stop
  // bit's, or a quote further on.
  std::uint64_t rest = masks.first & (~std::uint64_t{1} << at.close2);
  std::uint64_t rest1 = masks.second | kSecondStopBits;
  if (rest != 0) [[likely]] {
    at.open3 = take_lowest(rest);
    at.close3 = rest != 0 ? lowest_bit(rest) : 64 + lowest_bit(rest1);
  } else {
    at.open3 = 64 + take_lowest(rest1);
    at.close3 = 64 + lowest_bit(rest1);
  }
  if (at.close3 >= kSecondWindowEnd) [[unlikely]] {
    if (at.open3 >= kSecondWindowEnd) return at;
    at.close3 = at.open3 + 1 + quote_within(p + at.open3 + 1, kLongestText + 1);
  }
  at.found = true;
  return at;
}

// True when the `size` bytes at `a` and `b` are the same; `size` below 64, and 64 bytes readable
// at each. Past 16 bytes, the last 16 are compared where they end, over some of the first ones.
[[gnu::always_inline]] inline bool same_span(const std::uint8_t* a, const std::uint8_t* b,
                                             std::size_t size) {
  auto equal = [&](std::size_t at) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
  };
  constexpr unsigned kAll = 0xFFFF;
  if (size <= 16) return ((equal(0) | (kAll << size)) & kAll) == kAll;
  if (size <= 32) return (equal(0) & equal(size - 16)) == kAll;
  return (equal(0) & equal(16) & equal(size - 32) & equal(size - 16)) == kAll;
}

// The same in one masked compare, in the loop's AVX-512 form.
[[gnu::target(VORNAK_WIDE_TARGET)]] inline bool same_span_wide(const std::uint8_t* a,
                                                               const std::uint8_t* b,
                                                               std::size_t size) {
  const __mmask64 span = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(size));
  return _mm512_mask_cmpneq_epi8_mask(span, _mm512_loadu_si512(a), _mm512_loadu_si512(b)) == 0;
}

// True when a CR or an LF stands among the bytes from `from` up to `end`, 16 or more apart.
[[gnu::always_inline]] inline bool holds_line_end(const std::uint8_t* from,
                                                  const std::uint8_t* end) {
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  auto line_ends = [&](const std::uint8_t* at) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf));
  };
  __m128i found = line_ends(end - 16);  // the last 16, which the others may overlap
  for (; from + 16 < end; from += 16) found = _mm_or_si128(found, line_ends(from));
  return _mm_movemask_epi8(found) != 0;
}

// The most the loads read past a record's first byte: the description's windows after an opening
// quote in the second 64 bytes, the separator and the next byte after the longest description.
constexpr std::size_t kLongestNumbers = 4 * (kLongestNumber + 1);
constexpr std::size_t kFurthestRead = kSecondWindowEnd + (kLongestText + 1 + 63) / 64 * 64 + 3;
static_assert(kLongestNumbers < kNumbersWindow && kFurthestRead <= InputChannel::kSlack);

// Takes the common records at the input's read position. Without `kNearEnd`, while the listing's
// block has room for the longest record, which is nearly always, so that no record counts its
// own; with it, as long as each record's own heading and line fit. With `kLineEndsLooked`, a
// record whose quoted text holds a line end is left to the field readers, which name it. With
// `kWide`, the masks are made with AVX-512, in a caller compiled for it. (Always inlined: in
// that caller's body, AVX-512's helpers can be inlined too; in a body of its own, compiled for
// every machine, they would stay calls, a tenth of the loop's time.)
template <bool kNearEnd, bool kLineEndsLooked = false, bool kWide = false>
[[gnu::always_inline]] inline std::size_t take_records(InputChannel& in, OutputChannel& out,
                                                       DirectoryPair& last) {
  const std::uint8_t* const data = in.ready_data();
  const std::size_t size = in.ready_size();
  if (size == 0 || data[0] != kQuote || out.column() != 0) return 0;

  std::size_t at = 0, taken = 0;
  QuoteMasks masks = quote_masks<kWide>(data);
  const std::uint8_t* last_span = nullptr;  // the last pair's bytes, in the last record taken
  std::size_t last_span_size = 0;
  while (kNearEnd || out.room() >= kRoomForAnyRecord) {
    const std::uint8_t* const p = data + at;
    const QuotePlaces quotes = quote_places(p, masks);
    if (p[0] != kQuote || !quotes.found) break;
    const auto [close0, close1, close2, open3, close3, found] = quotes;
    const std::size_t open1 = close0 + 2, open2 = close1 + 2;
    const std::size_t description_size = close3 - open3 - 1;
    // The separator after the description, and the next record's first byte, in the data. The
    // next record's place is decided by branches, which are foreseen, not by the bytes' values.
    const std::size_t end = at + close3;
    if (description_size > kLongestText || end + 2 >= size) break;
    std::size_t next = end + 2;
    const std::uint8_t after = data[end + 1];
    std::uint16_t two_after;
    std::memcpy(&two_after, data + end + 1, sizeof two_after);
    if (two_after == kCrLf) [[likely]] {
      next = end + 3;
      if (next >= size || data[next] == kLf) break;
    } else if (after == kCr) {
      // A CR alone: the next record starts after it.
    } else if (after == kLf) {
      if (data[next] == kCr || data[next] == kLf) break;
    } else {
      break;  // a comma, or none: the record does not end its line, which the field readers note
    }
    // The next record's bytes are compared with the quote now, before this record's checks and
    // writing, so that the two overlap.
    const QuoteMasks following = quote_masks<kWide>(data + next);

    // The comma between each text's closing quote and the next one's opening quote.
    if (p[close0 + 1] != kComma || p[close1 + 1] != kComma || p[close2 + 1] != kComma) break;
    // A name past the letter's column is the writer's.
    const std::size_t name_size = close2 - open2 - 1;
    if (name_size > kLetterAt) break;

    // The numbers, up to the description's opening quote: four runs of 1 to 9 digits, each
    // followed by a comma.
    const std::uint8_t* const numbers = p + close2 + 2;
    const std::size_t numbers_size = open3 - close2 - 2;
    if (!within(numbers_size, 8, kLongestNumbers)) break;
    // (The three texts' six quotes, the commas after them and the eight bytes of numbers or more
    // stand between the record's first byte and `close3`: 17 bytes or more.)
    if constexpr (kLineEndsLooked)
      if (holds_line_end(p + 1, p + close3)) break;
    // (Two chunks of 16 do for nearly all.)
    const NumberMarks marks = numbers_size > 32 ? number_marks<kNumbersWindow / 16>(numbers)
                              : kWide           ? number_marks_wide(numbers)
                                                : number_marks<2>(numbers);
    const std::uint64_t numbers_mask = (std::uint64_t{1} << numbers_size) - 1;
    std::uint64_t commas = (marks.commas & numbers_mask) | kStopBits;
    const std::size_t comma0 = take_lowest(commas), comma1 = take_lowest(commas);
    const std::size_t comma2 = take_lowest(commas), comma3 = take_lowest(commas);
    if ((marks.numeric & numbers_mask) != numbers_mask || commas != kStopBits ||
        comma3 != numbers_size - 1 || !within(comma0, 1, kLongestNumber) ||
        !within(comma1 - comma0 - 1, 1, kLongestNumber) ||
        !within(comma2 - comma1 - 1, 1, kLongestNumber) ||
        !within(comma3 - comma2 - 1, 1, kLongestNumber))
      break;
    const std::uint8_t* const description = p + open3 + 1;

    // The length and the date in their seven places, or the writer's overflow form.
    char length_places[8], date_places[8];
    if (!seven_places(numbers + comma0 + 1, comma1 - comma0 - 1, length_places) ||
        !seven_places(numbers + comma2 + 1, comma3 - comma2 - 1, date_places))
      break;
    // The type letter: B for a type code of 8, leading zeros or not.
    const std::size_t type_size = comma2 - comma1 - 1;
    const bool binary = type_size == 1
                            ? numbers[comma1 + 1] == '8'
                            : read_digits(numbers + comma1 + 1, type_size).value == kBinaryCode;

    // The heading rule, byte for byte; the pair is copied only when it changes. After a record
    // of this call, the pair's bytes (the prefix, the three bytes "," and the name) are compared
    // with that record's: texts without quotes, so the same bytes are the same pair.
    const std::uint8_t* const span = p + 1;
    const std::size_t span_size = close1 - 1;
    std::string_view prefix(reinterpret_cast<const char*>(p + 1), close0 - 1);
    std::string_view name(reinterpret_cast<const char*>(p + open1 + 1), close1 - open1 - 1);
    const bool same =
        last_span != nullptr
            ? span_size == last_span_size && (kWide ? same_span_wide(span, last_span, span_size)
                                                    : same_span(span, last_span, span_size))
            : prefix == last.prefix.view() && name == last.name.view();
    // The room this record takes in the listing's block: its line, and its heading if it has one.
    if constexpr (kNearEnd) {
      const std::size_t room = kLineRoomBesidesDescription + description_size +
                               (same ? 0 : kHeadingBytesBesidesPair + span_size - 3);
      if (out.room() < room) break;
    }
    if (!same) {
      write_directory_heading(out, prefix, name);
      last.prefix.assign(prefix);
      last.name.assign(name);
      ++last.changes;
    }
    last_span = span;
    last_span_size = span_size;

    // The name and the description are copied in whole 16- and 32-byte pieces: the block has
    // slack after its data, and the listing's block room after the line.
    // The 16 blanks after the name reach past the letter's column and the blank after it.
    static_assert(kLetterAt + 2 <= 16);
    char* line = out.room_data();
    std::memcpy(line, p + open2 + 1, 16);
    std::memcpy(line + name_size, OutputChannel::kBlanks.data(), 16);
    std::memcpy(line + kLengthAt - 1, length_places, 8);
    std::memcpy(line + kDateAt - 1, date_places, 8);
    line[kLetterAt] = binary ? 'B' : 'A';
    line[kDescriptionAt - 2] = ' ';
    line[kDescriptionAt - 1] = ' ';
    // (The first 64 in any case: a count of pieces that changes from record to record would
    // cost more in mispredicted branches than the copy.)
    std::memcpy(line + kDescriptionAt, description, 64);
    for (std::size_t i = 64; i < description_size; i += 32)
      std::memcpy(line + kDescriptionAt + i, description + i, 32);
    line[kDescriptionAt + description_size] = '\r';
    line[kDescriptionAt + description_size + 1] = '\n';
    out.commit_line(kDescriptionAt + description_size + 2);
    at = next;
    masks = following;
    ++taken;
  }
  in.skip_ready(at);
  return taken;
}

// Each loop out of line: the main one has the registers to itself, and a profile names it; the
// one for the block's last stretch runs seldom.
[[gnu::noinline]] std::size_t take_records_in_room(InputChannel& in, OutputChannel& out,
                                                   DirectoryPair& last) {
  return take_records<false>(in, out, last);
}
// The main one in AVX-512's instructions, for the machines that have them.
[[gnu::noinline, gnu::target(VORNAK_WIDE_TARGET)]] std::size_t take_records_in_room_wide(
    InputChannel& in, OutputChannel& out, DirectoryPair& last) {
  return take_records<false, false, true>(in, out, last);
}
[[gnu::noinline, gnu::cold]] std::size_t take_records_near_end(InputChannel& in, OutputChannel& out,
                                                               DirectoryPair& last) {
  return take_records<true>(in, out, last);
}

// Every record counting its own room: only the check takes this way, where speed matters less.
[[gnu::noinline]] std::size_t take_records_looking_at_line_ends(InputChannel& in,
                                                                OutputChannel& out,
                                                                DirectoryPair& last) {
  return take_records<true, true>(in, out, last);
}

}  // namespace

Compares machine_compares() {
  static const bool wide = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2");
  return wide ? Compares::sixty_four_bytes : Compares::sixteen_bytes;
}

std::size_t take_common_records(InputChannel& in, OutputChannel& out, DirectoryPair& last,
                                LineEnds line_ends, Compares compares) {
  // Most records the fast path leaves are told by their first byte or their texts' quotes, which
  // are looked at before anything more is done.
  const std::uint8_t* const data = in.ready_data();
  if (in.ready_size() == 0 || data[0] != kQuote || !text_quotes(quote_bits(data)).found()) return 0;
  if (line_ends == LineEnds::looked_for) return take_records_looking_at_line_ends(in, out, last);
  const std::size_t taken = compares == Compares::sixty_four_bytes
                                ? take_records_in_room_wide(in, out, last)
                                : take_records_in_room(in, out, last);
  // Stopped at a record it does not take, or at the listing block's last stretch.
  if (out.room() >= kRoomForAnyRecord) return taken;
  return taken + take_records_near_end(in, out, last);
}

}  // namespace vornak
