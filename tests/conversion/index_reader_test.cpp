/*
 * Checks how the index's bytes are cut into fields, how eight fields in turn make a record, and
 * which error number a damaged or short file ends in. A test puts its bytes in an in-memory file,
 * opens it on channel 1 and reads forward; each read begins where the one before stopped, so a
 * field that ends early shows in the fields after it. Tables of cases compare the short notation
 * that read_fields and read_all_records build, and the last tests move fields over block ends. The
 * error state and the text space outlive a test, so the fixture puts them back.
 */
#include "conversion/index_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "environment/errors.h"
#include "environment/text_space.h"
#include "support/memory_file_system.h"
#include "support/run_error.h"

namespace vornak {
namespace {

using testing::error_of;
using testing::MemoryFileSystem;

// The most bytes one field takes. The reader stops here without looking for a comma or closing
// quote, and the next byte begins the next field.
const std::string k255(255, 'a');

// Nine significant digits tell any two different floats apart, so equal texts mean equal numbers.
// Negative zero prints as "#-0", which a comparison of floats would not tell from zero. The '#'
// keeps the number 42 from passing for the text "42".
std::string number_text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "#%.9g", static_cast<double>(value));
  return text;
}

class IndexReaderTest : public ::testing::Test {
 protected:
  // A numeric fault left pending by an earlier test would otherwise be raised in the middle of
  // this one's reading.
  void SetUp() override { reset_error_state(); }
  // One test lowers the text space's budget. The budget is not part of the fixture, so without
  // this the tests after it would run out of space.
  void TearDown() override {
    text_space().set_budget(TextSpace::kBudget);
    reset_error_state();
  }

  // The bytes must be in the file system before the channel is opened. Channel 1 stays open for
  // the rest of the test, so a test calls this once.
  ChannelSet& open_index(const std::string& bytes) {
    fs.files["VORNAK.IDX"] = bytes;
    channels.open_channel(1, "VORNAK.IDX", "I", 128);
    return channels;
  }

  // Reads one field per letter of `kinds` (t text, n number) and lists what came: a text as its
  // bytes, a number as '#' and its value, a failure as '!' and its number; then "$" when the
  // index is at its end.
  std::vector<std::string> read_fields(const std::string& bytes, const std::string& kinds) {
    open_index(bytes);
    std::vector<std::string> got;
    // One text serves all the fields, so a read that failed to replace the old value would show up
    // as the field before it.
    Text text;
    try {
      for (char kind : kinds) {
        if (kind == 't') {
          read_text_field(channels, 1, text);
          got.emplace_back(text.view());
        } else {
          got.push_back(number_text(read_number_field(channels, 1)));
        }
      }
      // Asked inside the try, as this call can raise an error too. A list without "$" and without
      // "!" means that bytes were left: after "jk\"" in the unclosed quote case, "x," is still
      // unread.
      if (index_at_end(channels, 1)) got.push_back("$");
    } catch (const RunError& error) {
      // The first error ends the reading, and the fields before it stay in the list: "42" read as
      // "nn" gives "#42", "!62".
      got.push_back("!" + std::to_string(error.number));
    }
    return got;
  }

  // The caller keeps the record, so it can look at the fields that were filled before the error.
  int error_of_record(IndexRecord& record) {
    return error_of([&] { read_index_record(channels, 1, record); });
  }

  // Declared before the channels, which are built on it and must be destroyed first.
  MemoryFileSystem fs;
  ChannelSet channels{fs};
};

// `kinds` has one letter for each read. `fields` has one entry for each read that succeeds, then
// "$" or "!" and a number if the case ends that way.
struct FieldCase {
  const char* what;
  std::string bytes;
  std::string kinds;
  std::vector<std::string> fields;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the object's bytes.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.what;
}

// Each case gets its own fixture, and so a fresh file system and a channel 1 not yet open.
class IndexReaderFields : public IndexReaderTest,
                          public ::testing::WithParamInterface<FieldCase> {};

TEST_P(IndexReaderFields, ReadsTheFields) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(read_fields(c.bytes, c.kinds), c.fields) << c.what;
}

// An unquoted text loses its leading blanks and needs a comma or line end after it, or error 62
// comes; a quoted one ends at its closing quote, with or without a comma. Filling up at 255 bytes
// is an end as well, and nothing after it is skipped. So 255 quoted bytes followed by `","z,`
// leave the closing quote unread: it opens a new quoted field that holds just the comma, and z is
// the third field.
INSTANTIATE_TEST_SUITE_P(
    Texts, IndexReaderFields,
    ::testing::Values(
        FieldCase{"quoted comma", "\"a,b\",c,", "tt", {"a,b", "c", "$"}},
        FieldCase{"quoted line ends", "\"a\r\nb\",", "t", {"a\r\nb", "$"}},
        FieldCase{"unclosed quote runs to the next quote",
                  "\"abc,d\r\ne,\"jk\",x,",
                  "tt",
                  {"abc,d\r\ne,", "jk\""}},
        FieldCase{"unclosed quote at the end of the data", "\"abc,def\r\n", "t", {"!62"}},
        FieldCase{"quoted fields back to back", "\"a\"\"b\",", "tt", {"a", "b", "$"}},
        FieldCase{
            "bytes after a closing quote begin the next field", "\"a\"b,", "tt", {"a", "b", "$"}},
        FieldCase{"blanks and tabs after a closing quote", "\"a\" \t ,b,", "tt", {"a", "b", "$"}},
        FieldCase{"quoted field needs nothing after it", "\"abc\"", "t", {"abc", "$"}},
        FieldCase{"blanks before a field are skipped", "   ab,  \"c\",", "tt", {"ab", "c", "$"}},
        FieldCase{"a tab begins the field", "\tab,", "t", {"\tab", "$"}},
        FieldCase{"trailing blanks and tabs stay", "ab \t,", "t", {"ab \t", "$"}},
        FieldCase{"an inner quote stays", "a\"b\",", "t", {"a\"b\"", "$"}},
        FieldCase{"bytes below the comma that end nothing, many in a word",
                  "x!\"#$%&'()*+\t y\x01-z,next,",
                  "tt",
                  {"x!\"#$%&'()*+\t y\x01-z", "next", "$"}},
        FieldCase{"control bytes stay",
                  std::string("a\0b\x01\x7f\xff,", 7),
                  "t",
                  {std::string("a\0b\x01\x7f\xff", 6), "$"}},
        FieldCase{"empty after a comma, CR or LF",
                  ", ,\r\n\nx,\ny,",
                  "tttttt",
                  {"", "", "", "x", "", "y", "$"}},
        FieldCase{"unquoted needs a comma or line end", "abc", "t", {"!62"}},
        FieldCase{"unquoted ended by the end mark", "abc\x1A,", "t", {"!62"}},
        FieldCase{"nothing left", "", "t", {"!62"}},
        FieldCase{"only blanks left", "   ", "t", {"!62"}},
        FieldCase{"255 bytes then a comma: the comma is the next field",
                  k255 + ",b,",
                  "ttt",
                  {k255, "", "b", "$"}},
        FieldCase{"more than 255 bytes: the rest less its blanks is the next field",
                  k255 + "  bbbbb cc,",
                  "tt",
                  {k255, "bbbbb cc", "$"}},
        FieldCase{"255 quoted bytes: the closing quote opens the next field",
                  "\"" + k255 + "\",\"z,",
                  "ttt",
                  {k255, ",", "z", "$"}},
        FieldCase{"255 bytes at the end of the data", k255, "t", {k255, "$"}},
        FieldCase{"ends on either side of the 16-byte stretches the scan looks at",
                  std::string(15, 'a') + "," + std::string(16, 'b') + "\r" + std::string(31, 'c') +
                      "\n\"" + std::string(32, 'd') + "\"" + std::string(17, 'e') + ",",
                  "ttttt",
                  {std::string(15, 'a'), std::string(16, 'b'), std::string(31, 'c'),
                   std::string(32, 'd'), std::string(17, 'e'), "$"}}));

// A number's bytes are gathered first, up to a blank, comma or line end, and converted afterwards
// as far as they make sense: "4\"2" gives 4, and a leading tab or quote gives 0. Unlike an
// unquoted text, a number may be ended by the end of the data. The long cases fill the 255 bytes
// exactly: 2 for "&H", 252 zeros and one digit, so the digit after that is a number of its own.
INSTANTIATE_TEST_SUITE_P(
    Numbers, IndexReaderFields,
    ::testing::Values(
        FieldCase{"leading blanks", "   42,", "n", {"#42", "$"}},
        FieldCase{"a tab is part of the number", "\t42,42\t,", "nn", {"#0", "#42", "$"}},
        FieldCase{
            "empty, sign, point, letters", ",-,.,abc,", "nnnn", {"#0", "#0", "#0", "#0", "$"}},
        FieldCase{"a blank splits a number", "1 234,", "nn", {"#1", "#234", "$"}},
        FieldCase{"signs and tabs end no number, a blank a long one",
                  "+1234567+89\t+1 12345678,7,",
                  "nnn",
                  {"#1234567", "#12345678", "#7", "$"}},
        FieldCase{"blanks and tabs before the comma go with it",
                  "5 \t ,6 \t \r\nx,",
                  "nnt",
                  {"#5", "#6", "x", "$"}},
        FieldCase{"quotes are gathered", "\"5\",4\"2,", "nn", {"#0", "#4", "$"}},
        FieldCase{"the end of the data ends a number", "42", "nn", {"#42", "!62"}},
        FieldCase{"the end mark ends a number",
                  "42\x1A"
                  "99",
                  "n",
                  {"#42", "$"}},
        FieldCase{"-0 is negative zero", "-0,", "n", {"#-0", "$"}},
        FieldCase{"a comma ends the field and nothing more is taken",
                  "1,,2,",
                  "nnn",
                  {"#1", "#0", "#2", "$"}},
        FieldCase{"255 bytes fill a number; the rest is the next field",
                  "&H" + std::string(252, '0') + "1" + "2,",
                  "nn",
                  {"#1", "#2", "$"}},
        FieldCase{"a decimal number's last digit in the buffer's last byte",
                  "1E" + std::string(252, '0') + "5" + "7,",
                  "nn",
                  {"#100000", "#7", "$"}},
        FieldCase{"a line end after a number", "7\r\n8\n9,", "nnn", {"#7", "#8", "#9", "$"}},
        FieldCase{"ends on either side of the 16-byte stretches the scan looks at",
                  std::string(13, '0') + "42 ," + std::string(14, '0') + "42," +
                      std::string(15, '0') + "42\r\n",
                  "nnn",
                  {"#42", "#42", "#42", "$"}}));

// A CR takes every LF after it. An LF takes the LFs after it, or a CR directly after it together
// with that CR's own LFs. What is left over ends an empty field: in "a\r\n\r\nb," the first CR
// takes one LF, so the second CR LF stands for an empty text between a and b. Blanks after a line
// end are not the end of the index, and reading a field there fails with 62.
INSTANTIATE_TEST_SUITE_P(
    Separators, IndexReaderFields,
    ::testing::Values(
        FieldCase{"CR with every LF after it", "a\r\n\n\nb,", "tt", {"a", "b", "$"}},
        FieldCase{"a second CR is an empty field", "a\r\rb,", "ttt", {"a", "", "b", "$"}},
        FieldCase{"CR LF CR LF is an empty field", "a\r\n\r\nb,", "ttt", {"a", "", "b", "$"}},
        FieldCase{"LF CR", "a\n\rb,", "tt", {"a", "b", "$"}},
        FieldCase{"LF CR LF", "a\n\r\nb,", "tt", {"a", "b", "$"}},
        FieldCase{"a run of LFs", "a\n\n\n\nb,", "tt", {"a", "b", "$"}},
        FieldCase{"LF LF CR: the CR is an empty field", "a\n\n\rb,", "ttt", {"a", "", "b", "$"}},
        FieldCase{
            "LF CR CR: the second CR is an empty field", "a\n\r\rb,", "ttt", {"a", "", "b", "$"}},
        FieldCase{
            "a comma before a line end is an empty field", "a,\r\nb,", "ttt", {"a", "", "b", "$"}},
        FieldCase{"the data ends inside a separator", "\"a\" \t", "tt", {"a", "!62"}},
        FieldCase{"the end mark inside a separator", "7 \x1A,", "n", {"#7", "$"}},
        FieldCase{"the end of data after CR", "a\r", "t", {"a", "$"}},
        FieldCase{"the end of data after LF", "a\n", "t", {"a", "$"}},
        FieldCase{"a blank after the last line end", "a\r\n ", "tt", {"a", "!62"}}));

// Channel 1 is never opened here and channel 2 is open for output; both give error 54, and the
// caller's text is left as it was.
TEST_F(IndexReaderTest, ChannelMustBeOpenForInput) {
  Text text("old");
  EXPECT_EQ(error_of([&] { index_at_end(channels, 1); }), 54);
  EXPECT_EQ(error_of([&] { read_text_field(channels, 1, text); }), 54);
  EXPECT_EQ(error_of([&] { read_number_field(channels, 1); }), 54);
  channels.open_channel(2, "VORNAK.LST", "O", 128);
  EXPECT_EQ(error_of([&] { index_at_end(channels, 2); }), 54);
  EXPECT_EQ(error_of([&] { read_text_field(channels, 2, text); }), 54);
  EXPECT_EQ(error_of([&] { read_number_field(channels, 2); }), 54);
  EXPECT_EQ(text.view(), "old");
}

TEST_F(IndexReaderTest, TextSpaceExhaustedIsError14AndKeepsTheOldValue) {
  open_index("abcdef,");
  Text field("xy");
  // "abcdef" takes 6 bytes, one more than the old value's 2 and the 3 spare together, so the read
  // fails even if the old value's room could be used again.
  text_space().set_budget(text_space().in_use() + 3);  // room for 5 bytes in all
  try {
    read_text_field(channels, 1, field);
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, 14);
  }
  EXPECT_EQ(field.view(), "xy");
}

// The numbers all differ, so two members filled in the wrong order would be noticed; in the file
// the length comes before the type code.
TEST_F(IndexReaderTest, RecordFieldsInFileOrder) {
  open_index(" \"SYS\" , \"UTIL\" ,ZIP.COM,3,1234,8,860214,\"Packer, v1\"\r\n");
  IndexRecord record;
  read_index_record(channels, 1, record);
  EXPECT_EQ(record.dir_prefix.view(), "SYS");
  EXPECT_EQ(record.dir_name.view(), "UTIL");
  EXPECT_EQ(record.file_name.view(), "ZIP.COM");
  EXPECT_EQ(record.aux_number, 3.0f);
  EXPECT_EQ(record.length, 1234.0f);
  EXPECT_EQ(record.type_code, 8.0f);
  EXPECT_EQ(record.date, 860214.0f);
  EXPECT_EQ(record.description.view(), "Packer, v1");
  // Reading the description also takes the line end after it, so the index is at its end with no
  // further read.
  EXPECT_TRUE(index_at_end(channels, 1));
}

// Reads records until the index ends, or the error that stopped it, as one line per record.
std::vector<std::string> read_all_records(ChannelSet& channels, int* error) {
  std::vector<std::string> lines;
  // Used again for each record, as the error tests below rely on what an earlier record leaves in
  // it.
  IndexRecord record;
  *error = 0;
  try {
    // The end is a proper one only between records. Inside a record it raises 62, and since a line
    // is added after the whole record is read, the unfinished record is not listed.
    while (!index_at_end(channels, 1)) {
      read_index_record(channels, 1, record);
      std::string line = std::string(record.dir_prefix.view()) + "|" +
                         std::string(record.dir_name.view()) + "|" +
                         std::string(record.file_name.view());
      // substr(1) takes the '#' off again, so that an expected record can be written as
      // "A|B|C|1|2|3|4|d".
      for (float n : {record.aux_number, record.length, record.type_code, record.date})
        line += "|" + number_text(n).substr(1);
      lines.push_back(line + "|" + std::string(record.description.view()));
    }
  } catch (const RunError& e) {
    *error = e.number;
  }
  return lines;
}

// `records` lists the records read in full, and `error` is 0 when the index ended between two
// records.
struct FileCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> records;
  int error;
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.what;
}

class IndexReaderFiles : public IndexReaderTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(IndexReaderFiles, ReadsTheRecords) {
  const FileCase& c = GetParam();
  open_index(c.bytes);
  int error = 0;
  EXPECT_EQ(read_all_records(channels, &error), c.records) << c.what;
  EXPECT_EQ(error, c.error) << c.what;
}

// Records are made by counting fields, not lines, so one field too many shifts all that follow.
// With the CR LF blank line the second record begins with an empty text, then takes A and B as
// texts, "E" as the number 0, then 5, 6, 7 and 8; the f left over begins a third record that has
// no more fields, hence 62. A ninth field does no such harm when the next line is one field short.
INSTANTIATE_TEST_SUITE_P(
    Files, IndexReaderFiles,
    ::testing::Values(
        FileCase{"empty file", "", {}, 0},
        FileCase{"two records",
                 "A,B,C,1,2,3,4,d\r\nA,B,E,5,6,7,8,\"f\"\r\n",
                 {"A|B|C|1|2|3|4|d", "A|B|E|5|6|7|8|f"},
                 0},
        FileCase{"end mark after the last line end",
                 "A,B,C,1,2,3,4,d\r\n\x1A"
                 "A,B,C,1,2,",
                 {"A|B|C|1|2|3|4|d"},
                 0},
        FileCase{"a CR LF blank line shifts every later field",
                 "A,B,C,1,2,3,4,d\r\n\r\nA,B,E,5,6,7,8,f\r\n",
                 {"A|B|C|1|2|3|4|d", "|A|B|0|5|6|7|8"},
                 62},
        FileCase{"an LF-only blank line is skipped",
                 "A,B,C,1,2,3,4,d\n\nA,B,E,5,6,7,8,f\n",
                 {"A|B|C|1|2|3|4|d", "A|B|E|5|6|7|8|f"},
                 0},
        FileCase{"no final line end, unquoted description",
                 "A,B,C,1,2,3,4,d\r\nA,B,E,5,6,7,8,f",
                 {"A|B|C|1|2|3|4|d"},
                 62},
        FileCase{"no final line end, quoted description",
                 "A,B,C,1,2,3,4,d\r\nA,B,E,5,6,7,8,\"f\"",
                 {"A|B|C|1|2|3|4|d", "A|B|E|5|6|7|8|f"},
                 0},
        FileCase{"a record over two lines", "A,B,C,1,2\r\n3,4,d\r\n", {"A|B|C|1|2|3|4|d"}, 0},
        FileCase{"a ninth field begins the next record",
                 "A,B,C,1,2,3,4,d,X\r\nY,Z,5,6,7,8,e\r\n",
                 {"A|B|C|1|2|3|4|d", "X|Y|Z|5|6|7|8|e"},
                 0},
        FileCase{
            "blanks after the last line end", "A,B,C,1,2,3,4,d\r\n  ", {"A|B|C|1|2|3|4|d"}, 62},
        FileCase{"a blank line at the end", "A,B,C,1,2,3,4,d\r\n\r\n", {"A|B|C|1|2|3|4|d"}, 62}));

// The members are replaced one at a time as the fields are read, so a record that fails is part
// new and part old.
TEST_F(IndexReaderTest, FileEndingInsideTheNumbersKeepsTheFieldsReadSoFar) {
  open_index("P,Q,R,1,2,3,4,old\r\nS,T,U,9,8");
  IndexRecord record;
  read_index_record(channels, 1, record);
  // The final 8 is ended by the end of the data and counts. The type code is the next read, finds
  // nothing and raises 62.
  EXPECT_EQ(error_of_record(record), 62);
  EXPECT_EQ(record.file_name.view(), "U");
  EXPECT_EQ(record.aux_number, 9.0f);
  EXPECT_EQ(record.length, 8.0f);     // the last number present keeps its value
  EXPECT_EQ(record.type_code, 3.0f);  // the previous record's
  EXPECT_EQ(record.date, 4.0f);
  EXPECT_EQ(record.description.view(), "old");
}

// 1E39 is above the largest float, about 3.4E38. The conversion gives an infinity and notes fault
// 6 without raising it, so the fields behind it are still read into their places.
TEST_F(IndexReaderTest, OverflowIsPendingWhileTheRecordIsReadToItsEnd) {
  open_index("A,B,C,0,1E39,-1E39,4,after\r\n");
  IndexRecord record;
  read_index_record(channels, 1, record);
  EXPECT_EQ(pending_numeric_fault(), 6);
  EXPECT_EQ(record.type_code, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(record.date, 4.0f);
  EXPECT_EQ(record.description.view(), "after");
}

// The data ends before the date, which alone would give 62. The fault noted at 1E39 is raised in
// its place and is no longer pending afterwards.
TEST_F(IndexReaderTest, PendingOverflowTakesThePlaceOfALaterError) {
  open_index("A,B,C,0,1E39,3");
  IndexRecord record;
  EXPECT_EQ(error_of_record(record), 6);
  EXPECT_EQ(pending_numeric_fault(), 0);
}

// A file whose fields fall on every position around the end of a block.
std::string record_line(int i) {
  std::string n = std::to_string(i);
  // Five shapes of record in turn, each with the number i in several fields, so that a record
  // mixed with its neighbour does not compare equal.
  switch (i % 5) {
    case 4:  // the common record, with a number of more than eight digits
      return "\"D" + n + "\",\"N\",\"F" + n + ".ZIP\"," + n + "," + n + "7,8," + n +
             "000000000,\"x, y\"\r\n";
    case 0:
      return "\"D" + n + "\",\"N\",F" + n + ".ZIP," + n + "," + n + "7,1," + n + ",\"x, y\"\r\n";
    // The blanks before the line end belong to the unquoted description. Their count changes with
    // i, which also shifts the records behind it against the block ends.
    case 1:
      return "  D" + n + " ,N,\"F" + n + "\" ,  " + n + " ,\t" + n + ",8 \t," + n + ",plain" +
             std::string(static_cast<std::size_t>(i % 13), ' ') + "\r\n";
    // One record over several lines: for i = 2 its fields are D, N2, F, 2, 2E2 (200), 1.5, 2 and
    // "2". The two LFs at its end are one separator and add no empty field.
    case 2:
      return "D,N" + n + ",F\n" + n + "\n" + n + "E2\r\n1.5," + n + ",\"" + n + "\"\n\n";
    // The first three texts have no commas between them, as a closing quote is end enough. &H is
    // read as hexadecimal, so i = 13 gives 19 there.
    default:
      return "\"D\" \"N\"\"F\",&H" + n + ",-" + n + ",0," + n + "," + std::string(200, 'z') +
             "\r\n\n";
  }
}

TEST_F(IndexReaderTest, RecordsAcrossBlockEndsAndSmallReads) {
  std::string file;
  int count = 0;
  while (file.size() < 20000) file += record_line(count++);

  // What each record should give is taken from the reader itself, so this test shows that results
  // do not depend on the blocks; the tables above show that they are right.
  std::vector<std::string> expected;
  {
    // Each record alone, so no block end falls inside it.
    for (int i = 0; i < count; ++i) {
      MemoryFileSystem alone_fs;
      alone_fs.files["VORNAK.IDX"] = record_line(i);
      ChannelSet alone(alone_fs);
      alone.open_channel(1, "VORNAK.IDX", "I", 128);
      int error = 0;
      auto lines = read_all_records(alone, &error);
      ASSERT_EQ(error, 0) << i;
      ASSERT_EQ(lines.size(), 1u) << i;
      expected.push_back(lines[0]);
    }
  }
  // In blocks of 64 bytes the description of 200 z's runs over several blocks, so a field must be
  // put together from more than two pieces.
  for (std::size_t block : {std::size_t{64}, std::size_t{300}, std::size_t{4096}})
    for (std::size_t largest_read :
         {static_cast<std::size_t>(-1), std::size_t{7}, std::size_t{1}}) {
      SCOPED_TRACE(std::to_string(block) + " " + std::to_string(largest_read));
      MemoryFileSystem small_fs;
      small_fs.largest_read = largest_read;
      small_fs.files["VORNAK.IDX"] = file;
      ChannelSet set(small_fs, BlockSizes{block, 4096});
      set.open_channel(1, "VORNAK.IDX", "I", 128);
      int error = 0;
      EXPECT_EQ(read_all_records(set, &error), expected);
      EXPECT_EQ(error, 0);
    }
}

TEST_F(IndexReaderTest, FieldsStraddlingTheEndOfABlock) {
  // Short fields fill the first block up to `shift` bytes before its end, so that every byte of
  // the tail lands on the block end in one of the shifts.
  const std::string tail = "\"a,b\" \t\r\n\n12 \t,ab \r\r&HFF\n\r\"q\"\"r\"x,";
  // "ab " keeps its blank as it is unquoted, the second CR after it makes the empty text, and q, r
  // and x follow each other without commas.
  const std::vector<std::string> tail_fields = {"a,b", "#12", "ab ", "", "#255", "q", "r", "x"};
  const std::string kinds = "tnttnttt";
  // At shift 0 the tail begins right at the block's end; at the last shift it ends one byte before
  // it.
  for (std::size_t shift = 0; shift <= tail.size() + 1; ++shift) {
    SCOPED_TRACE(shift);
    constexpr std::size_t kBlock = 512;
    // Filler of exactly `pad` bytes: a lone comma, an empty field, makes up an odd count. For
    // shift 1, pad is 511: one comma and 255 times "p,".
    std::size_t pad = kBlock - shift;
    std::string file = (pad % 2 ? "," : "");
    while (file.size() < pad) file += "p,";
    file += tail;
    fs.files["VORNAK.IDX"] = file;
    ChannelSet set(fs, BlockSizes{kBlock, 4096});
    set.open_channel(1, "VORNAK.IDX", "I", 128);
    Text text;
    // Reads the filler away, one field for each "p," and one for the lone comma: 255 + 1 = 256
    // reads at shift 1.
    for (std::size_t i = 0; i < pad / 2 + pad % 2; ++i) read_text_field(set, 1, text);
    std::vector<std::string> got;
    for (char kind : kinds) {
      if (kind == 't') {
        read_text_field(set, 1, text);
        got.emplace_back(text.view());
      } else {
        got.push_back(number_text(read_number_field(set, 1)));
      }
    }
    EXPECT_EQ(got, tail_fields);
    EXPECT_TRUE(index_at_end(set, 1));
  }
}

}  // namespace
}  // namespace vornak
