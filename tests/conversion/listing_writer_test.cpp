/*
 * Checks the listing byte by byte: the title, the directory headings and above all the entry lines
 * with their columns, cuts and overflows. The writer puts its text on channel 2, and listing()
 * closes that channel and hands back the file to compare. Where a line fails part way, the tests
 * look at what was written before the error as well as at its number. Location, pending fault and
 * text space are shared state, set up before each test or put back after it.
 */
#include "conversion/listing_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "environment/errors.h"
#include "environment/text_space.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/run_error.h"

namespace vornak {
namespace {

using testing::error_of;
using testing::FixedClock;
using testing::MemoryFileSystem;
using testing::run_error_of;

// Takes the type code before the length, the other way round from the index. All three numbers are
// floats, so a swap would compile.
IndexRecord record_of(std::string_view file_name, float type_code, float length, float date,
                      std::string_view description) {
  IndexRecord record;
  record.file_name.assign(file_name);
  record.type_code = type_code;
  record.length = length;
  record.date = date;
  record.description.assign(description);
  return record;
}

class ListingWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_error_state();
    // The tests of entry lines check that this location is in force again after the call, even
    // when an error was raised at another one.
    set_location(Location::entry_line);
    channels.open_channel(2, "VORNAK.LST", "O", 128);
  }
  void TearDown() override { text_space().set_budget(TextSpace::kBudget); }

  // Closes the channel before it looks at the file, so it comes after the test's last write.
  std::string listing() {
    channels.close_channel(2);
    return fs.files["VORNAK.LST"];
  }

  // The order matters: the channels are built on the file system, and the writer on the channels
  // and the clock, so each must exist before the next.
  MemoryFileSystem fs;
  ChannelSet channels{fs};
  FixedClock clock;
  ListingWriter writer{channels, 2, clock, "TEST HOST"};
};

TEST_F(ListingWriterTest, TitleBlockCarriesTheDateOfWriting) {
  EXPECT_EQ(writer.date_text(), "03-05-2024");
  clock.date = Date{1999, 12, 31};  // the clock is read when the title is written
  writer.write_title();
  EXPECT_EQ(listing(),
            "TEST HOST PUBLIC DOMAIN LISTING AS OF 12-31-1999\r\n"
            "\r\n"
            "NOTE: Type B is Binary; Type A is ASCII\r\n");
}

// The year is cut or filled to four digits, 12345 to 2345 and 987 to 0987, so the date stays ten
// characters long.
TEST_F(ListingWriterTest, DateTextKeepsItsWidthForAnyYear) {
  clock.date = Date{12345, 1, 2};
  EXPECT_EQ(writer.date_text(), "01-02-2345");
  clock.date = Date{987, 10, 9};
  EXPECT_EQ(writer.date_text(), "10-09-0987");
}

TEST_F(ListingWriterTest, HeadingBlockJoinsPrefixAndName) {
  IndexRecord record;
  record.dir_prefix.assign("\\PUB\\");
  record.dir_name.assign("GAMES\\");
  // Nothing is put between prefix and name; the backslashes in the heading are those of the two
  // fields.
  writer.write_directory_heading(record);
  EXPECT_EQ(listing(),
            "\r\n"
            "Directory \\PUB\\GAMES\\\r\n"
            " Filename   Type Length   Date    Description\r\n" +
                std::string(46, '=') + "\r\n");
}

struct EntryCase {
  const char* what;
  IndexRecord record;
  std::string line;
};

TEST_F(ListingWriterTest, EntryLines) {
  // Descriptions are cut after 254 characters. The cases over that length go on with 'e', so a
  // character kept too many would be seen.
  const std::string d254(254, 'd');
  // The name has 14 columns: one of 14 touches the type letter, and a longer one gets a line to
  // itself, with 14 blanks below it. Exactly 8 gives B; 8.5, -8 and 0 give A. Numbers are rounded
  // to whole ones in seven columns, so 999999.5 fits as 1000000, while 10000000 has eight digits,
  // gets a '%' in front and pushes the rest of the line to the right.
  const EntryCase cases[] = {
      {"example", record_of("EXAMPLE.ARC", 8, 12345, 870415, "A sample"),
       "EXAMPLE.ARC   B   12345  870415  A sample\r\n"},
      {"13-character name", record_of("ABCDEFGH1.ZIP", 8, 1, 2, "x"),
       "ABCDEFGH1.ZIP B       1       2  x\r\n"},
      {"14-character name", record_of("ABCDEFGH12.ZIP", 8, 1, 2, "x"),
       "ABCDEFGH12.ZIPB       1       2  x\r\n"},
      {"15-character name", record_of("ABCDEFGH123.ZIP", 8, 1, 2, "x"),
       "ABCDEFGH123.ZIP\r\n              B       1       2  x\r\n"},
      {"20-character name", record_of("ABCDEFGHIJKLMNOP.ZIP", 7, 1, 2, "x"),
       "ABCDEFGHIJKLMNOP.ZIP\r\n              A       1       2  x\r\n"},
      {"empty name", record_of("", 8, 1, 2, "x"), "              B       1       2  x\r\n"},
      {"type 8.5", record_of("F", 8.5f, 1, 2, "x"), "F             A       1       2  x\r\n"},
      {"type -8", record_of("F", -8, 1, 2, "x"), "F             A       1       2  x\r\n"},
      {"zero length and date", record_of("F", 0, 0, 0, "x"),
       "F             A       0       0  x\r\n"},
      {"length overflow", record_of("F", 0, 10000000, 2, "x"),
       "F             A %10000000        2  x\r\n"},
      {"negative length", record_of("F", 0, -1234567, -5, "x"),
       "F             A %-1234567       -5  x\r\n"},
      {"rounded length", record_of("F", 0, 999999.5f, -0.4f, "x"),
       "F             A 1000000      -0  x\r\n"},
      {"empty description", record_of("F", 0, 1, 2, ""), "F             A       1       2  \r\n"},
      {"254-character description", record_of("F", 0, 1, 2, d254),
       "F             A       1       2  " + d254 + "\r\n"},
      {"255-character description", record_of("F", 0, 1, 2, d254 + "e"),
       "F             A       1       2  " + d254 + "\r\n"},
      {"300-character description", record_of("F", 0, 1, 2, d254 + std::string(46, 'e')),
       "F             A       1       2  " + d254 + "\r\n"},
  };
  std::string expected;
  for (const auto& c : cases) {
    writer.write_entry_line(c.record);
    EXPECT_EQ(current_location(), Location::entry_line) << c.what;
    expected += c.line;
  }
  std::string written = listing();
  // Compare line by line so a failure names its case.
  std::size_t at = 0;
  for (const auto& c : cases) {
    // `at` moves by the expected lengths, so one line of the wrong length makes the cases after it
    // fail too; the first failure is the one to look at.
    EXPECT_EQ(written.substr(at, c.line.size()), c.line) << c.what;
    at += c.line.size();
  }
  // Also finds bytes written after the last case, which the loop does not reach.
  EXPECT_EQ(written, expected);
}

TEST_F(ListingWriterTest, PendingFaultStopsTheLineBeforeTheTypeLetter) {
  // The fault is there before the line begins. The name is still written, filled to 14 columns,
  // and the fault is raised when the type letter is due.
  record_numeric_fault(6);
  auto error = run_error_of([&] { writer.write_entry_line(record_of("NAME.ARC", 8, 1, 2, "x")); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 6);
  EXPECT_EQ(error->location, Location::check_at_type_letter);
  EXPECT_EQ(current_location(), Location::entry_line);
  EXPECT_EQ(listing(), "NAME.ARC      ");
}

TEST_F(ListingWriterTest, JoinThatWouldReach32768CharactersFails) {
  // The joined text would reach 32,768 characters: error 15, after the date column is written.
  EXPECT_EQ(
      error_of([&] { writer.write_entry_line(record_of("F", 0, 1, 2, std::string(32767, 'd'))); }),
      15);
  // One of the two blanks before a description is joined to it: 1 + 32767 makes 32768. Only the
  // other blank has been written when the join fails.
  EXPECT_EQ(listing(), "F             A       1       2 ");
}

TEST_F(ListingWriterTest, JoinedDescriptionTakesTextSpace) {
  IndexRecord record = record_of("F", 0, 1, 2, std::string(20000, 'd'));
  // Set after the record is made, so its own 20000 bytes are already counted. The join needs room
  // for the whole description, more than the 10000 left, though the line would show 254 characters
  // of it.
  text_space().set_budget(text_space().in_use() + 10000);
  EXPECT_EQ(error_of([&] { writer.write_entry_line(record); }), 14);
}

TEST_F(ListingWriterTest, ChannelThatIsNotOpenFails) {
  // Making a writer for a channel that is not open raises nothing; error 54 comes with the first
  // write.
  ListingWriter elsewhere(channels, 3, clock, "TEST HOST");
  EXPECT_EQ(error_of([&] { elsewhere.write_title(); }), 54);
}

}  // namespace
}  // namespace vornak
