// What the field readers tell of each record's shape: which rule of a regular record it broke
// first, and whether the next one begins a line. The bytes they read are the reader's tests'.
#include "conversion/record_shape.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/index_reader.h"
#include "environment/channel_set.h"
#include "environment/errors.h"
#include "support/memory_file_system.h"

namespace vornak {
namespace {

using testing::MemoryFileSystem;

struct ShapeCase {
  const char* name;
  std::string index;
  // Each record's kind and first byte, until the index ends (or an error ends the reading).
  std::vector<std::pair<Irregularity, std::uint64_t>> records;
};
void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RecordShapeTest, EachRecordIsNamedForTheFirstRuleItBreaks) {
  const ShapeCase& c = GetParam();
  // Block edges inside every field, and a block that holds the whole index: each field's bytes
  // taken one stretch at a time, and the bytes after its end in the same stretch.
  for (std::size_t block : {std::size_t{3}, std::size_t{4096}}) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    reset_error_state();
    MemoryFileSystem files;
    files.files["VORNAK.IDX"] = c.index;
    ChannelSet channels(files, BlockSizes{block, 64});
    channels.open_channel(1, "VORNAK.IDX", "I", 128);
    IndexRecord record;
    RecordShape shape;
    std::vector<std::pair<Irregularity, std::uint64_t>> got;
    try {
      while (!index_at_end(channels, 1)) {
        read_index_record(channels, 1, record, shape);
        got.emplace_back(shape.irregularity, shape.first_byte);
      }
    } catch (const RunError&) {
    }
    EXPECT_EQ(got, c.records);
  }
  reset_error_state();
}

using enum Irregularity;
INSTANTIATE_TEST_SUITE_P(
    Shapes, RecordShapeTest,
    ::testing::Values(
        // Line ends of every form, blanks and tabs before the separator, no line end at the end.
        ShapeCase{
            "Regular",
            "\"a\",b,c,1,2,3,4,d\r\n a ,b,c,1 ,2\t,3,4,\"d\" \t\nA,B,C,1,2,3,4,D\n\rA,B,C,1,2,"
            "3,4,D\rA,B,C,1,2,3,4,D\n\n\nA,B,C,1,2,3,4,\"D\"",
            {{none, 1}, {none, 20}, {none, 44}, {none, 61}, {none, 77}, {none, 95}}},
        ShapeCase{"MoreFields",
                  "a,b,c,1,2,3,4,d,e,f,g,1,2,3,4,h\r\na,b,c,1,2,3,4,d\r\n",
                  {{more_fields, 1}, {begins_inside_line, 17}, {none, 34}}},
        ShapeCase{"FewerFields",
                  "a,b,c,1,2,3,4\r\nd,b,c,1,2,3,4,d\r\n",
                  {{fewer_fields, 1}}},  // the second record is cut by the end
        ShapeCase{"EmptyLineInside",
                  "a,b,c,1,2,3,4,d\r\n\r\na,b,c,1,2,3,4,d\r\n",
                  {{none, 1}, {fewer_fields, 18}}},
        ShapeCase{"QuoteOverALineEnd",
                  "a,b,c,1,2,3,4,\"d\r\n\"\r\na,b,c,1,2,3,4,d\r\n",
                  {{quote_over_line_end, 1}, {none, 22}}},
        ShapeCase{"QuoteOverACrAlone", "\"a\rb\",b,c,1,2,3,4,d\n", {{quote_over_line_end, 1}}},
        // A line end right after the closing quote is not inside the text; one far into a long
        // text is.
        ShapeCase{
            "LineEndRightAfterAQuotedText",
            "\"a\",\"b\",\"c\",1,2,3,4,\"d\"\r\n\"" + std::string(40, 'e') + "\",b,c,1,2,3,4,d\n",
            {{none, 1}, {none, 26}}},
        ShapeCase{"QuoteOverALineEndFarIntoTheText",
                  "a,b,c,1,2,3,4,\"" + std::string(33, 'd') + "\nd\"\n",
                  {{quote_over_line_end, 1}}},
        // A line end just before the closing quote.
        ShapeCase{"QuoteOverALineEndJustBeforeIt",
                  "\"ab\n\",b,c,1,2,3,4,\"" + std::string(14, 'd') + "\"\r\n",
                  {{quote_over_line_end, 1}}},
        // Bytes after a closing quote, and a blank inside a number.
        ShapeCase{"TextAfterAClosingQuote", "\"a\"x,b,c,1,2,3,4\r\n", {{run_together, 1}}},
        ShapeCase{"BlankInsideANumber", "a,b,c,1 2,3,4,d\r\n", {{run_together, 1}}},
        ShapeCase{"TextLongerThanTheBuffer",
                  std::string(300, 'x') + ",b,c,1,2,3,4\r\n",
                  {{field_cut, 1}}},
        // The first break names the record, and a record that begins inside a line is named
        // for that alone.
        ShapeCase{"FirstBreakNamesTheRecord",
                  "a,b\r\nc,1,2,3,4,d,e,b,c,1,2,3,4,d\r\n",
                  {{fewer_fields, 1}, {begins_inside_line, 18}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vornak
