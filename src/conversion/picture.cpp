#include "conversion/picture.h"

#include <algorithm>
#include <cstring>

#include "conversion/number_text.h"
#include "environment/byte_copy.h"
#include "environment/errors.h"

namespace vornak {
namespace {

// A value whose first digit stands below 10^-36 fills a field as zero, without its sign.
constexpr int kSmallestExponent = -36;

// A field's whole part is copied a word of eight digits at a time, the widths they were stored
// at (a wider load over them would wait for the narrower stores): its digits (at most 40: a
// single value is below 10^39, and rounding adds one) rounded up to whole words, which the
// digits' room and the piece's have space for.
constexpr std::size_t kWholeDigitsCopy = 40;
static_assert(kWholeDigitsCopy <= kNumberDigitsCapacity);

// Each picture character's kind, looked up once a character: the scans run per character of
// every piece.
enum FieldKind : unsigned char { kLiteral = 0, kNumeric = 1, kTextField = 2 };
constexpr std::array<unsigned char, 256> kFieldKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (unsigned char c : {'#', '.', '+', '-', '*', '$', ',', '^'}) kinds[c] = kNumeric;
  for (unsigned char c : {'&', '!', '\\'}) kinds[c] = kTextField;
  return kinds;
}();

bool is_numeric_field(char c) {
  return kFieldKinds[static_cast<unsigned char>(c)] == kNumeric;
}
bool is_text_field(char c) {
  return kFieldKinds[static_cast<unsigned char>(c)] == kTextField;
}
bool is_field(char c) {
  return kFieldKinds[static_cast<unsigned char>(c)] != kLiteral;
}

}  // namespace

Picture::~Picture() {
  text_space().give(piece_charge_);
}

void Picture::set_picture(std::string_view picture) {
  if (picture.size() > kMaxLength) raise_error(errors::value_out_of_range);
  position_ = 0;
  // The listing sets the same picture for every line: a copy of equal bytes changes nothing.
  if (picture.size() != picture_.size() ||
      !same_bytes(picture.data(), picture_.data(), picture.size()))
    take_picture(picture);
}

void Picture::take_picture(std::string_view picture) {
  picture_.assign(picture);
  const std::size_t size = picture.size();
  for (std::size_t i = size; i-- > 0;) {
    bool numeric = is_numeric_field(picture[i]);
    bool more = numeric && i + 1 < size;
    numeric_end_[i] = static_cast<std::uint8_t>(!numeric ? i : more ? numeric_end_[i + 1] : i + 1);
    numeric_digits_[i] = static_cast<std::uint8_t>((picture[i] == '#' ? 1 : 0) +
                                                   (more ? numeric_digits_[i + 1] : 0));
    bool stops = is_field(picture[i]) || picture[i] == '_';
    trailing_end_[i] =
        static_cast<std::uint8_t>(stops || i + 1 == size ? i + !stops : trailing_end_[i + 1]);
  }
  trailing_end_[size] = static_cast<std::uint8_t>(size);
  // The literal text twice over, noting where each place's literals begin in the first round and
  // where each field stands; a place escaped by "_" begins no scan.
  constexpr std::uint16_t kNone = 0xFFFF;
  std::array<std::uint16_t, 2 * kMaxLength> field_from;  // a field's literal place, or none
  field_from.fill(kNone);
  std::size_t length = 0;
  has_field_ = false;
  for (std::size_t round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < size; ++i) {
      if (round == 0) literal_from_[i] = static_cast<std::uint16_t>(length);
      if (is_field(picture[i])) {
        field_from[round * size + i] = static_cast<std::uint16_t>(length);
        has_field_ = true;
        continue;
      }
      if (picture[i] == '_' && i + 1 < size) ++i;  // a last "_" is itself
      literals_[length++] = picture[i];
    }
  }
  // Each place's leading text runs to the first field from it on.
  std::size_t field = 0, field_literal = 0;
  for (std::size_t i = 2 * size; i-- > 0;) {
    if (field_from[i] != kNone) field = i % size, field_literal = field_from[i];
    if (i < size) {
      leading_size_[i] = static_cast<std::uint8_t>(field_literal - literal_from_[i]);
      leading_field_[i] = static_cast<std::uint8_t>(field);
    }
  }
  literal_from_[size] = literal_from_[0];
  leading_size_[size] = leading_size_[0];
  leading_field_[size] = leading_field_[0];
}

void Picture::put_literal(std::size_t from, std::size_t size) {
  // The piece has room for a leading text, a field and a trailing text with a stretch after it.
  static_assert(3 * kMaxLength + kLiteralStretch <= kPieceCapacity);
  char* to = piece_ + piece_length_;
  // A short run as one stretch of 16, the bytes past it counting for nothing.
  if (size <= kLiteralStretch)
    std::memcpy(to, literals_.data() + from, kLiteralStretch);
  else
    copy_bytes(to, literals_.data() + from, size);
  piece_length_ += size;
}

char Picture::copy_leading_text() {
  // Without a field the scan would never end; with one it meets it within one round.
  if (!has_field_) raise_error(errors::value_out_of_range);
  std::size_t at = position_;
  put_literal(literal_from_[at], leading_size_[at]);
  position_ = leading_field_[at];
  return picture_.data()[position_];
}

void Picture::copy_trailing_text() {
  std::size_t at = position_, end = trailing_end_[at];
  // Its bytes are literals as they are, with no "_" among them.
  put_literal(literal_from_[at], end - at);
  position_ = end < picture_.size() ? end : 0;
}

void Picture::put_overflow(const char* text, std::size_t length) {
  piece_[piece_length_++] = '%';
  std::size_t skip = text[0] == ' ' ? 1 : 0;  // the sign place, when it is a blank
  std::memcpy(piece_ + piece_length_, text + skip, length - skip);
  piece_length_ += length - skip;
}

// The field is filled from the digits the number text would show, without writing the text.
void Picture::put_field(float value, std::size_t digit_positions) {
  NumberDigits parts;
  char text[kNumberTextCapacity];
  if (!number_digits(value, parts)) return put_overflow(text, number_text(value, text));
  if (parts.point - 1 < kSmallestExponent) {
    parts.negative = false;
    parts.count = 0;
    parts.point = 0;
  }
  // Rounding adds at most a digit, so a value with too many integer digits already overflows.
  if (parts.point > static_cast<int>(digit_positions))
    return put_overflow(text, number_text(parts, text));

  // The whole part, rounded half away from zero on the first digit after the point, in place:
  // it has at most 39 digits, well within the digits' room.
  char* digits = parts.digits;
  std::size_t whole_count = parts.point > 0 ? static_cast<std::size_t>(parts.point) : 0;
  std::size_t count = static_cast<std::size_t>(parts.count);
  if (whole_count > count) std::memset(digits + count, '0', whole_count - count);
  char first_dropped = parts.point >= 0 && parts.point < parts.count ? digits[parts.point] : '0';
  bool carried_out = whole_count == 0;
  if (first_dropped >= '5') {
    std::size_t j = whole_count;
    while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
    if (j > 0) ++digits[j - 1];
    carried_out = j == 0;
  }
  if (carried_out) {
    // All the places are zeros now: one more digit before them, 1 from a carry, else 0.
    digits[whole_count] = '0';
    digits[0] = first_dropped >= '5' ? '1' : '0';
    ++whole_count;
  }
  std::size_t used = whole_count + (parts.negative ? 1 : 0);
  if (used > digit_positions) return put_overflow(text, number_text(value, text));

  std::size_t blanks = digit_positions - used;
  // The blanks in whole stretches, as the literal runs are copied; the piece has room past them.
  for (std::size_t i = 0; i < blanks; i += kLiteralStretch)
    std::memset(piece_ + piece_length_ + i, ' ', kLiteralStretch);
  piece_length_ += blanks;
  if (parts.negative) piece_[piece_length_++] = '-';
  static_assert(2 * kMaxLength + kWholeDigitsCopy <= kPieceCapacity);
  for (std::size_t i = 0; i < whole_count; i += 8)
    std::memcpy(piece_ + piece_length_ + i, digits + i, 8);
  piece_length_ += whole_count;
}

std::size_t Picture::finish_piece() {
  text_space().recharge(piece_charge_, piece_length_);
  piece_charge_ = piece_length_;
  return piece_length_;
}

// Flattened: the number's digits, its field and its literal runs are worked out in one function,
// where the calls between them cost more than their work (the number text where a field
// overflows stays out of line).
[[gnu::flatten]] std::size_t Picture::format_number(float value, char* out) {
  piece_ = out;
  piece_length_ = 0;
  // Leading text, then the numeric field from the position on: error 13 for a text field first.
  if (is_text_field(copy_leading_text())) raise_error(errors::field_of_other_kind);
  const std::size_t digit_positions = numeric_digits_[position_];
  position_ = numeric_end_[position_];
  put_field(value, digit_positions);
  copy_trailing_text();
  return finish_piece();
}

std::size_t Picture::format_text(std::string_view head, std::string_view text, char* out) {
  piece_ = out;
  piece_length_ = 0;
  char field = copy_leading_text();
  if (is_numeric_field(field)) raise_error(errors::field_of_other_kind);
  const char* picture = picture_.data();
  std::size_t size = picture_.size();
  // The leading text is shorter than the picture, so some room is always left.
  std::size_t room = kTextPieceLimit - piece_length_;
  // The text's bytes copied by copy_in_stretch (`in_stretch`), which the piece has room for.
  auto put = [&](std::string_view bytes, bool in_stretch = false) {
    std::size_t n = std::min(bytes.size(), room);
    char* to = piece_ + piece_length_;
    in_stretch ? copy_in_stretch(to, bytes.data(), n) : copy_bytes(to, bytes.data(), n);
    piece_length_ += n;
    room -= n;
  };
  // The first `count` bytes of the item, the head's and then the text's.
  const std::size_t item_size = head.size() + text.size();
  auto put_item = [&](std::size_t count) {
    put(head.substr(0, count));
    put(text.substr(0, count - std::min(count, head.size())), true);
  };

  if (field == '&') {
    ++position_;
    put_item(item_size);
  } else if (field == '!') {
    ++position_;
    item_size == 0 ? put(" ") : put_item(1);
  } else {
    std::size_t close = position_ + 1;
    while (close < size && picture[close] == ' ') ++close;
    if (close >= size || picture[close] != '\\') raise_error(errors::value_out_of_range);
    std::size_t width = close - position_ + 1;
    position_ = close + 1;
    const std::size_t shown = std::min(width, item_size);
    put_item(shown);
    for (std::size_t pad = width - shown; pad > 0 && room > 0; --pad, --room)
      piece_[piece_length_++] = ' ';
  }
  copy_trailing_text();
  return finish_piece();
}

}  // namespace vornak
