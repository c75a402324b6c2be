// The driver on in-memory files and a screen that records what the program showed.
#include "conversion/driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "conversion/common_record.h"
#include "conversion/index_reader.h"
#include "conversion/listing_writer.h"
#include "environment/errors.h"
#include "support/conversion_run.h"

namespace vornak {
namespace {

using testing::compares_of_this_machine;
using testing::convert_in_memory;
using testing::convert_one_by_one;
using testing::convert_records_with;
using testing::Converted;
using testing::MemoryFileSystem;
using testing::row_text;
using testing::WholeRun;

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_error_state(); }

  int run() {
    last = run_whole_conversion(files);
    return last.status;
  }

  MemoryFileSystem files;
  WholeRun last;
};

TEST_F(DriverTest, BannerStandsCellForCellWhenTheKeyIsAskedFor) {
  files.files["VORNAK.IDX"] = "";
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(last.terminal.keys, 1);
  struct Line {
    int row;
    int column;
    std::uint8_t colour;
    std::string text;
  };
  const Line lines[] = {
      {2, 30, 15, "Q U O R V A N T E"},
      {3, 1, 15, "VORNAK.IDX Conversion Utility"},
      {4, 1, 7, kCreditLine},
      {6, 1, 7, "This program will as quickly as possible translate your vornak.idx"},
      {7, 1, 7, "file into a readable, well-outlined BBS style directory listing."},
      {8, 1, 7, "Due to the immensity of the VORNAK.IDX file, this process can take"},
      {9, 1, 7, "many minutes, especially on XT type machines, and even more so for"},
      {10, 1, 7, "floppy disk users."},
      {15, 1, 7, "VORNAK.IDX must be in the current directory."},
      {16, 1, 7, "-Press a key to begin conversion-"},
  };
  Grid expected;
  for (const Line& line : lines)
    for (std::size_t i = 0; i < line.text.size(); ++i)
      expected.row(line.row)[line.column - 1 + static_cast<int>(i)] =
          Cell{static_cast<std::uint8_t>(line.text[i]), line.colour};
  for (int row = 1; row <= Grid::kRows; ++row)
    for (int column = 1; column <= Grid::kColumns; ++column) {
      const Cell& want = expected.at(row, column);
      const Cell& got = last.terminal.at_key.at(row, column);
      ASSERT_TRUE(want.character == got.character && want.attribute == got.attribute)
          << "row " << row << " column " << column << ": '" << row_text(last.terminal.at_key, row)
          << "'";
    }
  EXPECT_EQ(last.terminal.key_row, 17);
}

TEST_F(DriverTest, FinalScreenShowsProgressAndCompletion) {
  files.files["VORNAK.IDX"] = "P,D,F,0,1,8,2,x\r\n";
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(last.rows[1], "Conversion in process...this may take a few minutes");
  EXPECT_EQ(last.rows[2], "This conversion is complete--filename = vornak.lst");
  for (int row = 3; row <= Console::kRows; ++row) EXPECT_EQ(last.rows[row], "") << row;
  EXPECT_EQ(last.cursor_row, 3);
  EXPECT_EQ(last.cursor_column, 1);
  EXPECT_EQ(files.files["VORNAK.LST"],
            "HOST PUBLIC DOMAIN LISTING AS OF 03-05-2024\r\n\r\n"
            "NOTE: Type B is Binary; Type A is ASCII\r\n"
            "\r\nDirectory PD\r\n Filename   Type Length   Date    Description\r\n" +
                std::string(46, '=') + "\r\nF             B       1       2  x\r\n");
}

TEST_F(DriverTest, ErrorReportFollowsAnEmptyRow) {
  EXPECT_EQ(run(), 53);
  EXPECT_EQ(last.rows[1], "Conversion in process...this may take a few minutes");
  EXPECT_EQ(last.rows[2], "");
  EXPECT_EQ(last.rows[3], "Error 53  at pgm-ctr: 185");
  EXPECT_EQ(files.files.count("VORNAK.LST"), 0u);
}

TEST_F(DriverTest, OverflowInARecordIsReportedAfterTheWholeRecordIsRead) {
  // The overflow is in the length; the record's last field is cut short, which would be a 62.
  files.files["VORNAK.IDX"] = "P,D,F,0,1,8,2,x\r\nP,D,G,0,1E39,8,2,unended";
  EXPECT_EQ(run(), 6);
  EXPECT_EQ(last.rows[3], "Error 6  at pgm-ctr: 220");
  const std::string& listing = files.files["VORNAK.LST"];
  EXPECT_TRUE(listing.ends_with("F             B       1       2  x\r\n")) << listing;
}

TEST_F(DriverTest, OverflowIsCheckedBeforeAnythingOfItsRecordIsWritten) {
  files.files["VORNAK.IDX"] = "P,D,F,0,1,8,2,x\r\nQ,D,G,0,1E39,8,2,y\r\n";
  EXPECT_EQ(run(), 6);
  EXPECT_EQ(last.rows[3], "Error 6  at pgm-ctr: 230");
  const std::string& listing = files.files["VORNAK.LST"];
  EXPECT_EQ(listing.find("Directory Q"), std::string::npos);
}

// A heading block at every change of the pair, byte for byte (case and trailing blanks count),
// on an index of several blocks.
TEST_F(DriverTest, HeadingAtEveryChangeOfThePairOnALargeIndex) {
  const char* const pairs[][2] = {{"VK1:", "<A>"},  {"VK1:", "<A>"}, {"VK1:", "<B>"},
                                  {"VK1:", "<A>"},  {"VK1:", "<a>"}, {"VK1:", "<a> "},
                                  {"VK2:", "<a> "}, {"", ""},        {"VK2:", ""}};
  std::string index;
  std::string expected =
      "HOST PUBLIC DOMAIN LISTING AS OF 03-05-2024\r\n\r\n"
      "NOTE: Type B is Binary; Type A is ASCII\r\n";
  std::string last_prefix, last_name;
  for (int i = 0; index.size() < 3 * InputChannel::kDefaultBlock; ++i) {
    // Runs of 1 to 300 records in each directory.
    const auto& pair = pairs[(i / (1 + i % 300 / 2)) % 9];
    std::string name = "F" + std::to_string(i % 10000) + ".ZIP";
    index += "\"" + std::string(pair[0]) + "\",\"" + pair[1] + "\",\"" + name + "\",1," +
             std::to_string(i % 9999999) + ",8,870415,\"Description " + std::to_string(i) +
             "\"\r\n";
    if (pair[0] != last_prefix || pair[1] != last_name) {
      expected += "\r\nDirectory " + std::string(pair[0]) + pair[1] +
                  "\r\n Filename   Type Length   Date    Description\r\n"
                  "==============================================\r\n";
      last_prefix = pair[0];
      last_name = pair[1];
    }
    std::string length = std::to_string(i % 9999999);
    expected += name + std::string(14 - name.size(), ' ') + "B " +
                std::string(7 - length.size(), ' ') + length + "  870415  Description " +
                std::to_string(i) + "\r\n";
  }
  files.files["VORNAK.IDX"] = index;
  EXPECT_EQ(run(), 0);
  const std::string& listing = files.files["VORNAK.LST"];
  ASSERT_EQ(listing.size(), expected.size());
  EXPECT_TRUE(listing == expected);
}

// A disk that fills part-way, with a number too large for single precision further on: the
// listing holds exactly the bytes that fit.
TEST_F(DriverTest, AFullDiskKeepsTheBytesThatFit) {
  std::string index;
  for (int i = 0; index.size() < 2'000'000; ++i)
    index += "\"VK1:\",\"<D" + std::to_string(i / 5000) + ">\",\"F" + std::to_string(i) +
             ".ZIP\",1," + std::to_string(i) + ",8,870415,\"" +
             std::string(static_cast<std::size_t>(i % 40), 'd') + "\"\r\n";
  files.files["VORNAK.IDX"] = index;
  ASSERT_EQ(run(), 0);
  const std::string whole = files.files["VORNAK.LST"];
  const std::size_t block = OutputChannel::kDefaultBlock;
  for (long capacity : {1000L, static_cast<long>(block), static_cast<long>(block) + 7000,
                        static_cast<long>(whole.size()) - 1}) {
    SCOPED_TRACE(capacity);
    MemoryFileSystem disk;
    disk.files["VORNAK.IDX"] = index;
    disk.disk_capacity = capacity;
    EXPECT_EQ(run_whole_conversion(disk).status, 61);
    EXPECT_TRUE(disk.files["VORNAK.LST"] == whole.substr(0, static_cast<std::size_t>(capacity)));
  }
}

// An index of every kind of record, mostly common ones.
std::string index_of_every_kind(std::size_t size) {
  std::string index;
  for (int i = 0; index.size() < size; ++i) {
    std::string n = std::to_string(i);
    std::string dir = "\"VK1:\",\"<D" + std::to_string(i / 700) + ">\",";
    switch (i % 10) {
      case 3:  // a name past the type letter's column
        index += dir + "\"A-LONG-NAME-" + n + ".TXT\",1,2,8,870415,\"long name\"\r\n";
        break;
      case 5:  // a length of eight digits
        index += dir + "\"F" + n + "\",1,12345678,7,870415,\"eight digits\"\r\n";
        break;
      case 7:  // not the common shape
        index += "VK1:,<D" + std::to_string(i / 700) + ">,F" + n + ", 1,2,8,870415,plain\r\n";
        break;
      case 9:  // another directory for one record, LF line ends
        index += "\"VK2:\",\"<E>\",\"G" + n + "\",0,0,8,0,\"\"\n";
        break;
      default:
        index += dir + "\"F" + n + ".ZIP\"," + std::to_string(i % 7) + "," + n + ",8,8" + n +
                 ",\"" + std::string(static_cast<std::size_t>(i % 80), 'd') + "\"\r\n";
    }
  }
  return index;
}

// The listing of the whole program, on blocks of every size from a few bytes up, is the listing
// of a plain loop of reading and writing, record by record.
TEST_F(DriverTest, ListingIsTheOneByOneLoopsListing) {
  const std::string index = index_of_every_kind(3 * InputChannel::kDefaultBlock);
  files.files["VORNAK.IDX"] = index;
  ASSERT_EQ(run(), 0);
  const std::string whole = files.files["VORNAK.LST"];
  const Converted one_by_one = convert_in_memory(index, BlockSizes{}, convert_one_by_one);
  ASSERT_EQ(one_by_one.error, 0);
  ASSERT_EQ(whole.size(), one_by_one.listing.size());
  EXPECT_TRUE(whole == one_by_one.listing);
  EXPECT_NE(whole.find("A-LONG-NAME-3.TXT\r\n              B"), std::string::npos);
  EXPECT_NE(whole.find("A %12345678 "), std::string::npos);

  const std::string small = index_of_every_kind(40000);
  const Converted expected = convert_in_memory(small, BlockSizes{}, convert_one_by_one);
  for (std::size_t input : {64, 100, 255, 256, 1000, 4096})
    for (std::size_t output : {64, 1000, 4096}) {
      SCOPED_TRACE(std::to_string(input) + " " + std::to_string(output));
      Converted got = convert_in_memory(small, BlockSizes{input, output},
                                        convert_records_with(machine_compares()));
      EXPECT_EQ(got.error, 0);
      ASSERT_EQ(got.listing.size(), expected.listing.size());
      EXPECT_TRUE(got.listing == expected.listing);
    }
}

}  // namespace

// The form's name where a case fails.
void PrintTo(Compares compares, std::ostream* out) {
  *out << (compares == Compares::sixteen_bytes ? "16-byte compares" : "64-byte compares");
}

namespace {

// The fast path's cases run in each form of it that this machine has.
class FastPathTest : public DriverTest, public ::testing::WithParamInterface<Compares> {};
INSTANTIATE_TEST_SUITE_P(EachForm, FastPathTest, ::testing::ValuesIn(compares_of_this_machine()),
                         [](const auto& form) {
                           return form.param == Compares::sixteen_bytes ? "Sixteen" : "SixtyFour";
                         });

// The record loop with the fast path, counting the records it left to the field readers.
Converted convert_with_fast_path(const std::string& index, BlockSizes sizes, std::size_t& general,
                                 Compares compares) {
  general = 0;
  return convert_in_memory(index, sizes, [&](ChannelSet& channels, ListingWriter& writer) {
    IndexRecord record;
    DirectoryPair last;
    while (!index_at_end(channels, kIndexChannel)) {
      if (take_common_records(channels.input(kIndexChannel), channels.output(kListingChannel), last,
                              LineEnds::not_looked_for, compares))
        continue;
      ++general;
      read_index_record(channels, kIndexChannel, record);
      if (!(record.dir_prefix == last.prefix) || !(record.dir_name == last.name))
        writer.write_directory_heading(record);
      writer.write_entry_line(record);
      last.prefix = record.dir_prefix;
      last.name = record.dir_name;
    }
  });
}

// Common records of every geometry the fast path knows (texts that end on either side of where
// its windows of 64 bytes end, numbers of one to nine digits, their bytes from 8 to 32, which one
// 32-byte compare classifies, and past 32, descriptions of 0 to 254 bytes) are all taken by it,
// but for the last, which no byte follows in the data; and the listing is the one-by-one loop's.
TEST_P(FastPathTest, TheFastPathTakesEveryCommonRecord) {
  std::string index;
  for (std::size_t prefix : {0, 1, 4, 20, 44, 45, 49})
    for (std::size_t name : {0, 1, 13})
      for (std::size_t file : {0, 1, 14})
        for (const char* numbers :
             {"0,0,0,0,", "1,23,8,870415,", "123456789,1234567,000000008,9999999,",
              "5,0001234,12,0000000,", "999999999,00099999,999999999,99,"})
          for (std::size_t description :
               {0, 1, 31, 32, 33, 42, 43, 44, 63, 64, 65, 105, 106, 107, 108, 171, 172, 254}) {
            if (prefix + name + file > 51) continue;  // past the window of the three texts
            index += "\"" + std::string(prefix, 'p') + "\",\"" + std::string(name, 'n') + "\",\"" +
                     std::string(file, 'f') + "\"," + numbers + "\"" +
                     std::string(description, 'd') + (description % 2 ? "\"\r\n" : "\"\n");
          }
  std::size_t general = 0;
  const BlockSizes whole{index.size() + 1, 4 * index.size()};
  Converted got = convert_with_fast_path(index, whole, general, GetParam());
  EXPECT_EQ(general, 1u);
  const Converted want = convert_in_memory(index, BlockSizes{}, convert_one_by_one);
  ASSERT_EQ(got.error, 0);
  EXPECT_TRUE(got.listing == want.listing);
}

// Records on the edge of the common shape, each after a common record of the same directory and
// followed by the next record's start in several ways, at every offset from a small block's end:
// the listing and the error are the one-by-one loop's.
TEST_P(FastPathTest, RecordsOnTheEdgeOfTheCommonShapeAreWrittenAsTheFieldReadersTakeThem) {
  const std::string common = "\"P\",\"N\",\"F.ZIP\",1,23,8,870415,";
  const std::string a254(254, 'a');
  std::vector<std::string> records = {
      common + "\"A, b\"\r\n",
      "\"\",\"\",\"\",0,0,0,0,\"\"\r\n",
      "\"P\",\"N\",\"F\",12345678,123456789,123456789012345678,1,\"d\"\r\n",
      "\"P\",\"N\",\"F\",123456789,1234567,8,9999999,\"d\"\r\n",
      "\"P\",\"N\",\"F\",1,10000000,8,1,\"d\"\r\n",
      "\"P\",\"N\",\"F\",1,1,000000008,0010000000,\"d\"\r\n",
      "\"P\",\"N\",\"F\",1234567890,1,8,1,\"ten digits\"\r\n",
      "\"P\",\"N\",\"F\",1,1,0000000000000000008,1,\"19 digits: no type 8\"\r\n",
      "\"P\",\"N\",\"F\",1,1,000000000000000008,1,\"18 digits: type 8\"\r\n",
      "\"P\",\"N\",\"F\",1,1,8,0000000000000000012,\"19 digits: date 0\"\r\n",
      "\"P\",\"N\",\"F\",1,0000000000012,8,1,\"13 digits: length 12\"\r\n",
      "\"P\",\"N\",\"F\",1234567890123456789,1,2,3,\"d\"\r\n",
      "\"P\",\"N\",\"F\",99999999999999999999999999999999999999999,1,2,3,\"d\"\r\n",
      "\"P\",\"N\",\"F\",007,16777217,2,3,\"d\"\r\n",
      "\"P\",\"N\",\"ABCDEFGH12.ZIP\",1,2,8,3,\"d\"\r\n",
      "\"P\",\"N\",\"ABCDEFGH123.ZIP\",1,2,8,3,\"d\"\r\n",
      "\"Q\",\"N\",\"F\",1,2,3,4,\"new prefix\"\r\n",
      "\"P\",\"n\",\"F\",1,2,3,4,\"new name\"\r\n",
      "\"PN\",\"\",\"F\",1,2,3,4,\"same heading text, another pair\"\r\n",
      "\"Q\",\"N\",\"F\", 1,2,3,4,\"another pair, taken by the field readers\"\r\n",
      common + "\"d\"\n",
      common + "\"d\"\n\r",
      common + "\"d\"\n\n\n",
      common + "\"d\"\r\n\n\n",
      common + "\"d\"\r",
      common + "\"d\"\r\r",
      common + "\"d\",",
      common + "\"d\" \r\n",
      common + "\"d\"\t\r\n",
      common + "\"d\"x\r\n",
      common + "d\r\n",
      common + "\"line\r\nend, \"\r\n",
      common + "\"" + a254 + "\"\r\n",
      common + "\"" + a254 + "a\"\r\n",
      "\"" + a254 + "\",\"N\",\"F\",1,2,3,4,\"d\"\r\n",
      "\"" + a254 + "a\",\"N\",\"F\",1,2,3,4,\"d\"\r\n",
      "\"P\",\"" + a254 + "\",\"" + a254.substr(0, 14) + "\",1,2,3,4,\"" + a254 + "\"\r\n",
      "\"P\" ,\"N\",\"F\",1,2,3,4,\"d\"\r\n",
      " \"P\",\"N\",\"F\",1,2,3,4,\"d\"\r\n",
      "P,\"N\",\"F\",1,2,3,4,\"d\"\r\n",
      "\"P\",\"N\",\"F\", 1,2,3,4,\"d\"\r\n",
      "\"P\",\"N\",\"F\",1 ,2,3,4,\"d\"\r\n",
      "\"P\",\"N\",\"F\",1.5,2,3,4,\"d\"\r\n",
      "\"P\",\"N\",\"F\",,2,3,4,\"d\"\r\n",
      "\"P\",\"N\",\"F\",1,2,3,4\r\n\"d\"\r\n",
      "\"P\",\"N\",\"F\",1,2,3,-4,\"d\"\r\n",
      "\"P\",\"N\",\"F\",1,2,3,4,\"d",
      "\"P\",\"N\",\"F\",1,2,3",
      "\"P\",\"N\",\"F\",1,1E39,3,4,\"d\"\r\n",
      // Empty numbers beside longer ones, so that the numbers' bytes are as many as four digits
      // and their commas would be.
      "\"P\",\"N\",\"F\",1,,8,870415,\"empty length\"\r\n",
      "\"P\",\"N\",\"F\",1,2,,870415,\"empty type\"\r\n",
      "\"P\",\"N\",\"F\",1,2345,8,,\"empty date\"\r\n",
      "\"P\",\"N\",\"F\",,12,8,870415,\"empty first\"\r\n",
  };
  // The bytes on either side of the digits ('/' and ':') in each number field, before the digits,
  // after them, or alone: none is a digit, and the field readers read the number as far as it goes.
  for (int field = 0; field < 4; ++field)
    for (const char* odd : {"/", ":"})
      for (const std::string& number : {std::string("12") + odd, odd + std::string("12"),
                                        std::string(odd), "1" + std::string(odd) + "8"}) {
        std::string numbers[4] = {"1", "2", "8", "870415"};
        numbers[field] = number;
        records.push_back("\"P\",\"N\",\"F\"," + numbers[0] + "," + numbers[1] + "," + numbers[2] +
                          "," + numbers[3] + ",\"d\"\r\n");
      }
  // Quotes on either side of where the record's windows of 64 bytes end: a prefix of k bytes puts
  // the file name's closing quote at place k + 9 and the description's opening one at k + 19, a
  // description of m bytes its closing one at k + 20 + m.
  for (std::size_t k : {0, 44, 45, 49, 50})
    for (std::size_t close : {62, 63, 64, 125, 126, 127, 128, 191, 192})
      if (close > k + 20)
        records.push_back("\"" + std::string(k, 'p') + "\",\"N\",\"F\",1,2,3,4,\"" +
                          std::string(close - k - 20, 'd') + "\"\r\n");
  for (const std::string& record : records)
    for (const char* after : {"", "\"next\",", "next\r\n", "\n\"next\"", "\x1A\"next\""})
      for (std::size_t block : {std::size_t{4096}, std::size_t{64}, std::size_t{65}})
        for (std::size_t pad = 0; pad < (block == 4096 ? 1u : 70u); pad += 3) {
          // A longer description before moves the record across the block's end.
          std::string index = common + "\"before" + std::string(pad, 'b') + "\"\r\n" + record +
                              after + common + "\"last\"\r\n";
          SCOPED_TRACE(index);
          Converted want = convert_in_memory(index, BlockSizes{}, convert_one_by_one);
          Converted got =
              convert_in_memory(index, BlockSizes{block, 4096}, convert_records_with(GetParam()));
          ASSERT_EQ(got.error, want.error) << block << " " << pad;
          ASSERT_EQ(got.listing, want.listing) << block << " " << pad;
        }
  // A closing quote at every byte of the windows, in one block: the file name's at k + 9 for
  // each prefix of k bytes, the description's at every place up to past its second window.
  std::vector<std::string> geometry;
  for (std::size_t k = 0; k <= 56; ++k) {
    geometry.push_back("\"" + std::string(k, 'p') + "\",\"N\",\"F\",1,2,3,4,\"d\"\r\n");
    // And a byte that is not a quote in its place: the file name goes on to the next quote.
    geometry.push_back("\"" + std::string(k, 'p') + "\",\"N\",\"Fx,1,2,3,4,\"d\"\r\n");
  }
  for (std::size_t k : {0, 45})
    for (std::size_t close = k + 20; close <= 200; ++close)
      geometry.push_back("\"" + std::string(k, 'p') + "\",\"N\",\"F\",1,2,3,4,\"" +
                         std::string(close - k - 20, 'd') + "\"\r\n");
  for (const std::string& record : geometry)
    for (const char* after : {"", "\"next\","}) {
      std::string index = common + "\"before\"\r\n" + record + after + common + "\"last\"\r\n";
      SCOPED_TRACE(index);
      Converted want = convert_in_memory(index, BlockSizes{}, convert_one_by_one);
      Converted got =
          convert_in_memory(index, BlockSizes{4096, 4096}, convert_records_with(GetParam()));
      ASSERT_EQ(got.error, want.error);
      ASSERT_EQ(got.listing, want.listing);
    }
}

// Directory pairs of every length the fast path compares as bytes (the prefix, the three bytes
// "," and the name: up to 63), each taken twice, then with one byte changed, then as it was: a
// heading at each change and at no repeat, whichever byte changed (the compare reads the pair in
// windows of 16 that may overlap), and whatever the bytes after the pair (each file its own name).
TEST_P(FastPathTest, PairsOfEveryLengthAreComparedAtEveryByteAndNoFurther) {
  for (std::size_t span = 4; span <= 63; ++span)
    for (std::size_t name : {std::size_t{0}, std::size_t{1}, (span - 3) / 2, span - 3}) {
      const std::string prefix(span - 3 - name, 'p'), same_name(name, 'n');
      std::size_t file = 0;
      auto record = [&](const std::string& p, const std::string& n) {
        const char letter = static_cast<char>('A' + file++ % 26);
        return "\"" + p + "\",\"" + n + "\",\"" + letter + "\",1,2,8,870415,\"d\"\r\n";
      };
      std::string index = record(prefix, same_name) + record(prefix, same_name);
      // The pair's bytes without the three between its texts, each changed in turn.
      for (std::size_t at = 0; at < prefix.size() + name; ++at) {
        std::string changed = prefix + same_name;
        changed[at] = 'x';
        index += record(changed.substr(0, prefix.size()), changed.substr(prefix.size()));
        index += record(prefix, same_name);
      }
      SCOPED_TRACE(index);
      std::size_t general = 0;
      Converted got = convert_with_fast_path(index, BlockSizes{}, general, GetParam());
      Converted want = convert_in_memory(index, BlockSizes{}, convert_one_by_one);
      EXPECT_EQ(got.error, want.error);
      EXPECT_EQ(got.listing, want.listing);
      // The fast path takes all but the last record, which the data's end leaves to the readers,
      // where the texts' quotes stand in its first window of 59 bytes.
      if (span + 5 < 59) {
        EXPECT_LE(general, 1u);
      }
    }
}

// Listing blocks of every size from a few bytes to a few lines: the block ends at every byte of
// the title, the headings and the lines, and the fast path must take each record only where its
// heading and line fit in what is left, and in a block of a few lines still takes runs of them.
TEST_P(FastPathTest, TheFastPathTakesARecordWhereItsHeadingAndLineFitInTheBlock) {
  std::string index;
  const std::size_t descriptions[] = {0, 17, 63, 64, 65, 96, 97, 254};
  for (std::size_t i = 0; i < 48; ++i)
    index += "\"VK" + std::to_string(i / 3 % 4) + ":\",\"<" + std::string(i % 40, 'a') + ">\",\"F" +
             std::to_string(i) + ".ZIP\",1,2345,8,870415,\"" +
             std::string(descriptions[i % 8], 'd') + "\"\r\n";
  const Converted want = convert_in_memory(index, BlockSizes{}, convert_one_by_one);
  ASSERT_EQ(want.error, 0);
  for (std::size_t block = 16; block <= 1600; ++block) {
    std::size_t general = 0;
    Converted got = convert_with_fast_path(index, BlockSizes{4096, block}, general, GetParam());
    ASSERT_EQ(got.error, 0) << block;
    ASSERT_EQ(got.listing, want.listing) << block;
    if (block == 1024) {
      EXPECT_LT(general, 48u / 2) << "a 1 KiB block takes runs of records";
    }
  }
}

// Damaged indexes: records that run on over the lines, in common and uncommon records, across the
// blocks' ends; the program's loop leaves the plain loop's listing and error.
TEST_P(FastPathTest, DamagedIndexesConvertAsTheFieldReadersReadThem) {
  const std::string common = "\"P\",\"N\",\"F\",1,2,7,3,\"d\"\r\n";
  const std::string damages[] = {
      "\"P\",\"N\",\"F\",1,2,7,3,\"d\",\"EXTRA\"\r\n",  // a ninth field
      "\"P\",\"N\",\"F\",2,7,3,\"d\"\r\n",              // a field lost
      "\"P\",\"N\",\"F\",1,2,7,3,\"d\r\n",              // a closing quote lost
      "\"P\",\"N\",\"F\",1,2,7,3,\"d\",\n",             // a comma before the line end
      "A,X,F,1,8,1,d\n",                                // a field lost, uncommon and LF
      "\r\n",                                           // an empty line
  };
  for (const std::string& damage : damages)
    for (std::size_t block : {std::size_t{4096}, std::size_t{31}, std::size_t{64}})
      for (std::size_t before = 0; before < 4; ++before) {
        std::string index;
        for (std::size_t i = 0; i < before; ++i) index += common;
        index += damage;
        for (int i = 0; i < 6; ++i) index += common;
        SCOPED_TRACE(index);
        Converted want = convert_in_memory(index, BlockSizes{}, convert_one_by_one);
        Converted got =
            convert_in_memory(index, BlockSizes{block, 4096}, convert_records_with(GetParam()));
        ASSERT_EQ(got.error, want.error) << block;
        ASSERT_EQ(got.listing, want.listing) << block;
      }
}

}  // namespace
}  // namespace vornak
