// The picture formatter: a picture of at most 255 characters and a position in it. Each item
// formatted through it makes one piece: the literal text before its field, the field filled with
// the item, and the literal text after it; the position then moves on, and back to the start at
// the end of the picture.
//
// Numeric field characters: # . + - * $ , ^  (a run of them is one field; each "#" is a digit
// position; the others belong to the field but place nothing). Text field characters: "&" (the
// whole text), "!" (its first character) and "\", blanks, "\" (as many characters as the field is
// wide). Every other character is literal; "_" makes the character after it literal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "environment/text.h"
#include "environment/text_space.h"

namespace vornak {

class Picture {
 public:
  static constexpr std::size_t kMaxLength = 255;
  // The longest piece a text item makes.
  static constexpr std::size_t kTextPieceLimit = 255;

  Picture() = default;
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Installs a copy of the picture and puts the position at its start. Error 5 at 256 characters
  // or more.
  void set_picture(std::string_view picture);
  // A piece is made where its caller is to have it, at `out`, which has room for this many
  // bytes: a leading text, the field and a trailing text, with room to spare (neither literal run
  // can reach the picture's 255 characters, nor a field or a text piece 255 more). The bytes
  // after the piece are written over as it is made.
  static constexpr std::size_t kPieceCapacity = 4 * 256;

  // Makes the piece for a number at `out` and returns its length. Error 13 when the picture
  // offers a text field first; error 5 when it has no field at all.
  std::size_t format_number(float value, char* out);
  // Makes the piece for a text item at `out` and returns its length: the item is `head` and then
  // `text`, joined only where the piece shows them; `text` may be copied by copy_in_stretch (a
  // text's storage may). Error 13 when the picture offers a numeric field first; error 5 for a
  // "\" field that is not closed by a "\" after blanks, or no field.
  std::size_t format_text(std::string_view head, std::string_view text, char* out);

 private:
  // Installs a picture unlike the last one and works out its tables. Out of line: it is called
  // once for a listing's many lines.
  [[gnu::noinline]] void take_picture(std::string_view picture);
  // Copies literal text from the position up to the first field character, wrapping at the end
  // of the picture; returns the field character found there, where the position now stands.
  char copy_leading_text();
  void copy_trailing_text();
  // Puts `size` bytes of the literal text from `from` on into the piece.
  void put_literal(std::size_t from, std::size_t size);
  void put_field(float value, std::size_t digit_positions);
  // "%" and the `length` bytes of a number text, its sign place left out when it is a blank.
  void put_overflow(const char* text, std::size_t length);
  std::size_t finish_piece();

  Text picture_;
  bool has_field_ = false;
  std::size_t position_ = 0;
  // From each place of the picture: where the run of numeric field characters there ends, and
  // its digit positions. Worked out once a picture: every entry line uses the same one.
  std::array<std::uint8_t, kMaxLength> numeric_end_{};
  std::array<std::uint8_t, kMaxLength> numeric_digits_{};
  // The picture's literal text, each "_" and the character after it made that character, twice
  // over for a leading text that wraps (and a stretch's room to spare). From each place a scan
  // may start (the picture's end being its start again): where its literal text begins there,
  // how much of it a leading text takes and the field that ends it, and where a trailing text
  // ends (at a field, a "_" or the picture's end), all worked out once a picture too.
  static constexpr std::size_t kLiteralStretch = 16;
  std::array<char, 2 * kMaxLength + kLiteralStretch> literals_{};
  std::array<std::uint16_t, kMaxLength + 1> literal_from_{};
  std::array<std::uint8_t, kMaxLength + 1> leading_size_{};
  std::array<std::uint8_t, kMaxLength + 1> leading_field_{};
  std::array<std::uint8_t, kMaxLength + 1> trailing_end_{};
  char* piece_ = nullptr;  // where the piece being made begins
  std::size_t piece_length_ = 0;
  std::size_t piece_charge_ = 0;  // what the last piece holds of the text space
};

}  // namespace vornak
