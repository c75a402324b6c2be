#include "conversion/picture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "environment/errors.h"
#include "environment/text_space.h"
#include "support/run_error.h"

namespace vornak {
namespace {

using testing::error_of;

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_error_state(); }
  void TearDown() override { text_space().set_budget(TextSpace::kBudget); }
  // The pieces, made in a room of the size a piece may take.
  std::string number(float value) { return std::string(room, picture.format_number(value, room)); }
  std::string text(std::string_view item) { return joined({}, item); }
  // The item with a stretch of readable bytes after it, as a text's storage has.
  std::string joined(std::string_view head, std::string_view item) {
    std::string padded = std::string(item) + std::string(kCopyStretch, '?');
    return std::string(
        room, picture.format_text(head, std::string_view(padded.data(), item.size()), room));
  }
  Picture picture;
  char room[Picture::kPieceCapacity];
};

struct NumericCase {
  float value;
  const char* piece;  // in a field of seven digit positions
};

TEST_F(PictureTest, NumbersFillSevenPositions) {
  const NumericCase cases[] = {
      {0.0f, "      0"},
      {9999999.0f, "9999999"},
      {1000000.0f, "1000000"},
      {999999.5f, "1000000"},  // the carry adds a digit
      {10000000.0f, "%10000000 "},
      {-5.0f, "     -5"},
      {-999999.0f, "-999999"},
      {-1234567.0f, "%-1234567 "},
      {-1000000.0f, "%-1000000 "},  // no position left for the sign
      {2.5f, "      3"},
      {3.5f, "      4"},
      {-2.5f, "     -3"},
      {0.5f, "      1"},
      {0.4f, "      0"},
      {0.6f, "      1"},
      {-0.4f, "     -0"},
      {0.05f, "      0"},    // exponent form: the point moves left
      {-1e-36f, "     -0"},  // the smallest exponent that keeps its sign
      {-9e-37f, "      0"},  // below it the value counts as zero
      {123.456f, "    123"},
      {16777217.0f, "%16777216 "},
      {1e20f, "%1.000000020040877E+020 "},
      {std::numeric_limits<float>::infinity(), "%INF "},
  };
  for (const auto& c : cases) {
    picture.set_picture("#######");
    EXPECT_EQ(number(c.value), c.piece) << "value " << c.value;
  }
}

TEST_F(PictureTest, ItemsTakeTheFieldsInTurnAndStartAgainAtTheEnd) {
  picture.set_picture(" ####### ####### &");
  EXPECT_EQ(number(12345), "   12345 ");
  EXPECT_EQ(number(10000000), "%10000000  ");  // overflow widens the field only
  EXPECT_EQ(text(" A sample"), " A sample");
  EXPECT_EQ(number(7), "       7 ");

  picture.set_picture("Size: ### KB");
  EXPECT_EQ(number(42), "Size:  42 KB");
  EXPECT_EQ(number(-3), "Size:  -3 KB");

  // Literal runs longer than 16 bytes, the one that wraps with an escaped field character.
  picture.set_picture("leading run of _#_&s: ### and a trailing run then & end_");
  EXPECT_EQ(number(5), "leading run of #&s:   5 and a trailing run then ");
  EXPECT_EQ(text("x"), "x end");
  EXPECT_EQ(number(6), "_leading run of #&s:   6 and a trailing run then ");
  picture.set_picture("& tail to the end of the picture: _");
  EXPECT_EQ(text("a"), "a tail to the end of the picture: ");
  EXPECT_EQ(text("b"), "_b tail to the end of the picture: ");
  // The longest runs a picture of 255 characters has.
  picture.set_picture(std::string(254, 'a') + "#");
  EXPECT_EQ(number(1), std::string(254, 'a') + "1");
  picture.set_picture("#" + std::string(254, 'b'));
  EXPECT_EQ(number(2), "2" + std::string(254, 'b'));
  EXPECT_EQ(number(3), "3" + std::string(254, 'b'));
}

TEST_F(PictureTest, UnderscoreMakesTheNextCharacterLiteral) {
  picture.set_picture("_###_!");
  EXPECT_EQ(number(7), "# 7");  // trailing text stops at "_"
  // The next leading text runs to the end of the picture and on from its start.
  EXPECT_EQ(number(8), "!# 8");
  picture.set_picture("#_");
  EXPECT_EQ(number(1), "1");
  EXPECT_EQ(number(2), "_2");  // a last "_" stands for itself
}

TEST_F(PictureTest, OtherNumericFieldCharactersBelongToTheField) {
  picture.set_picture("$#,###.##|");
  EXPECT_EQ(number(1234), "  1234|");
  picture.set_picture("+.");  // a field without digit positions
  EXPECT_EQ(number(1), "%1 ");
}

TEST_F(PictureTest, TextFields) {
  std::string long_text(300, 'x');
  picture.set_picture("&");
  EXPECT_EQ(text(long_text), std::string(255, 'x'));
  EXPECT_EQ(text(""), "");
  picture.set_picture("ab&<");
  // The leading text counts toward the 255; the trailing text follows the cut piece.
  EXPECT_EQ(text(long_text), "ab" + std::string(253, 'x') + "<");
  picture.set_picture("[!]");
  EXPECT_EQ(text("hello"), "[h]");
  EXPECT_EQ(text(""), "[ ]");
  picture.set_picture("[\\  \\]");
  EXPECT_EQ(text("abcdef"), "[abcd]");
  EXPECT_EQ(text("ab"), "[ab  ]");
}

// An item given as a head and a text is shown as the two joined, in every field kind: cut at the
// width inside either part, its first character the head's, or the text's when the head is empty.
TEST_F(PictureTest, TextItemOfHeadAndText) {
  std::string long_text(300, 'x');
  picture.set_picture("&");
  EXPECT_EQ(joined(" ", "abc"), " abc");
  EXPECT_EQ(joined(" ", long_text), " " + std::string(254, 'x'));
  picture.set_picture("[!]");
  EXPECT_EQ(joined("h", "ello"), "[h]");
  EXPECT_EQ(joined("", "ello"), "[e]");
  picture.set_picture("[\\  \\]");
  EXPECT_EQ(joined("ab", "cdef"), "[abcd]");
  EXPECT_EQ(joined("abcdef", "gh"), "[abcd]");
  EXPECT_EQ(joined(" ", "a"), "[ a  ]");
}

TEST_F(PictureTest, Errors) {
  EXPECT_EQ(error_of([&] { picture.set_picture(std::string(256, '#')); }), 5);
  EXPECT_EQ(error_of([&] { picture.set_picture(std::string(255, '#')); }), 0);

  picture.set_picture("x & #");
  EXPECT_EQ(error_of([&] { number(1); }), 13);
  picture.set_picture("x # &");
  EXPECT_EQ(error_of([&] { text("a"); }), 13);
  picture.set_picture("\\ x\\");
  EXPECT_EQ(error_of([&] { number(1); }), 13);  // the kind decides first
  EXPECT_EQ(error_of([&] { text("a"); }), 5);   // a "\" field not closed by "\"
  picture.set_picture("\\  ");
  EXPECT_EQ(error_of([&] { text("a"); }), 5);
  picture.set_picture("no field _# _&");
  EXPECT_EQ(error_of([&] { number(1); }), 5);
  EXPECT_EQ(error_of([&] { text("a"); }), 5);
}

TEST_F(PictureTest, PicturesAndPiecesTakeTextSpace) {
  picture.set_picture("&");
  text_space().set_budget(text_space().in_use() + 100);
  EXPECT_EQ(error_of([&] { text(std::string(100, 'a')); }), 0);
  EXPECT_EQ(error_of([&] { text(std::string(101, 'a')); }), 14);
  text("");  // the piece gives its room back
  // The copy of "&" already holds one byte of the room.
  EXPECT_EQ(error_of([&] { picture.set_picture(std::string(102, '&')); }), 14);
  EXPECT_EQ(error_of([&] { picture.set_picture(std::string(101, '&')); }), 0);
}

}  // namespace
}  // namespace vornak
