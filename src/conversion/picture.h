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
  // One piece for a number, valid until the next call. Error 13 when the picture offers a text
  // field first; error 5 when it has no field at all.
  std::string_view format_number(float value);
  // The same piece through the general path alone: the picture scanned anew and the field
  // filled from the number text.
  std::string_view format_number_general(float value);
  // One piece for a text, valid until the next call. Error 13 when the picture offers a numeric
  // field first; error 5 for a "\" field that is not closed by a "\" after blanks, or no field.
  std::string_view format_text(std::string_view text);

  std::size_t position() const { return position_; }

  // The text space charge for a piece of `length` bytes laid out by the caller as this picture
  // lays it out, in place of the last piece's.
  void charge_piece(std::size_t length) {
    TextSpace::Charges charges(text_space());
    charge_piece(charges, length);
  }
  void charge_piece(TextSpace::Charges& charges, std::size_t length) {
    charges.recharge(piece_charge_, length);
    piece_charge_ = length;
  }

 private:
  // Leading text, the field, trailing text, with room to spare: neither literal run can reach
  // the picture's 255 characters, nor a field or a text piece 255 more.
  static constexpr std::size_t kPieceCapacity = 4 * 256;

  // Copies literal text from the position up to the first field character, wrapping at the end
  // of the picture; returns the field character found there, where the position now stands.
  char copy_leading_text();
  void copy_trailing_text();
  // Leading text, then the numeric field from the position on (error 13 when a text field comes
  // first); returns its digit positions, with the position after the field.
  std::size_t take_numeric_field();
  bool put_whole_number(float value, std::size_t digit_positions);
  void put_field(float value, std::size_t digit_positions);
  void put_overflow(const char* number_text, std::size_t length);
  std::string_view finish_piece();

  // What formatting an item from a given position always does, whatever the item: the literal
  // text before the field, the field, the literal text after it and the position it leaves.
  // Pictures are short and the listing's is set for every line, so these are kept for reuse.
  struct Segment {
    static constexpr std::uint16_t kUnused = 0xFFFF;
    std::uint16_t start = kUnused;
    std::uint16_t digit_positions = 0;  // of a numeric field
    std::uint16_t next = 0;
    std::uint16_t leading_size = 0;
    std::uint16_t trailing_size = 0;
    char text[2 * 256];  // the leading text, then the trailing text
  };
  static constexpr std::size_t kSegments = 4;
  // The numeric segment that starts at the current position, or error 13 / 5 as the general
  // path raises them.
  const Segment& numeric_segment();

  Text picture_;
  std::array<Segment, kSegments> segments_{};
  std::size_t next_segment_slot_ = 0;
  bool has_field_ = false;
  std::size_t position_ = 0;
  std::array<char, kPieceCapacity> piece_{};
  std::size_t piece_length_ = 0;
  std::size_t piece_charge_ = 0;  // what the last piece holds of the text space
};

}  // namespace vornak
