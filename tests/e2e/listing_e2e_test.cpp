// The built program, run on small index files: the listing byte for byte, the exit status and
// the screen's plain-text lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_runner.h"

namespace vornak::testing {
namespace {

// Each test writes a small VORNAK.IDX into a fresh scratch directory, runs the program there and
// compares what it left with text built here. The expected listing is put together in the
// program's order: head once, then for each run of records of one directory a heading followed by
// its entry lines. The layout is spelled out again here instead of being taken from the program's
// code, so a changed blank or line end shows up as a failure. Where the title carries today's
// date, the time is taken before the run and handed to expect_listing, which needs it to allow for
// midnight.
const std::string kCrLf = "\r\n";

std::string head(const std::string& date) {
  return std::string(VORNAK_TITLE_HOST_NAME) + " PUBLIC DOMAIN LISTING AS OF " + date + kCrLf +
         kCrLf + "NOTE: Type B is Binary; Type A is ASCII" + kCrLf;
}

// The leading line end makes the blank line that separates a directory from whatever stands above
// it, the NOTE line or the last entry.
std::string heading(const std::string& prefix, const std::string& name) {
  return kCrLf + "Directory " + prefix + name + kCrLf +
         " Filename   Type Length   Date    Description" + kCrLf + std::string(46, '=') + kCrLf;
}

// Pads on the left to seven columns, so "99" gets five blanks. Longer text passes uncut; the size
// test also keeps the unsigned subtraction from wrapping.
std::string right7(const std::string& digits) {
  return std::string(digits.size() < 7 ? 7 - digits.size() : 0, ' ') + digits;
}

// Name in 14 columns, then the type letter, length and date. "ARC.COM" gets seven blanks, then
// "B", a blank, "  12345", a blank, " 870415", two blanks and the description. A name of 14 or
// more characters is neither cut nor followed by a blank.
std::string entry(const std::string& name, char letter, const std::string& length,
                  const std::string& date, const std::string& description) {
  std::string padded = name.size() < 14 ? name + std::string(14 - name.size(), ' ') : name;
  return padded + letter + " " + right7(length) + " " + right7(date) + "  " + description + kCrLf;
}

// The listing's title carries the date of the run; a run across midnight may show either date.
void expect_listing(const RunResult& run, std::time_t before, const std::string& body) {
  // A failed ASSERT returns from this helper only; the calling test goes on with its remaining
  // checks.
  ASSERT_TRUE(run.listing.has_value()) << "no listing was written";
  std::string today = date_text(before);
  std::string later = date_text(std::time(nullptr));
  // Only a mismatch with the earlier date leads to the second comparison, so a wrong body fails
  // under both dates and is reported against the later one.
  if (*run.listing != head(today) + body) {
    EXPECT_EQ(*run.listing, head(later) + body);
  }
}

struct ListingCase {
  const char* name;
  std::string index;
  std::string body;
  // Without this, a failure message would not show the case by its short name.
  friend void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }
};

class ListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingTest, ConvertsTheIndexByteForByte) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", GetParam().index);
  std::time_t before = std::time(nullptr);
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 0);
  expect_listing(run, before, GetParam().body);
  EXPECT_NE(run.screen.find("Conversion in process...this may take a few minutes\n"
                            "This conversion is complete--filename = vornak.lst\n"),
            std::string::npos)
      << run.screen;
}

// In these records the sixth field picks the letter, 8 giving B and 7 giving A, and the fourth
// never reaches the listing. A heading appears whenever the directory pair differs from that of
// the record before, so A,X is headed twice when B,X comes between. An empty first pair gets no
// heading, as if the pair before the first record were empty.
INSTANTIATE_TEST_SUITE_P(
    Indexes, ListingTest,
    ::testing::Values(
        ListingCase{"Empty", "", ""},
        ListingCase{"OneDirectory",
                    "\"VK1:\",\"<ARC>\",\"ARC.COM\",1,12345,8,870415,\"Archiver\"\r\n"
                    "\"VK1:\",\"<ARC>\",\"READ.ME\",2,99,7,870416,\"Notes, and more\"\r\n",
                    heading("VK1:", "<ARC>") +
                        entry("ARC.COM", 'B', "12345", "870415", "Archiver") +
                        entry("READ.ME", 'A', "99", "870416", "Notes, and more")},
        ListingCase{"DirectoryComesBack",
                    "A,X,F1,0,1,8,1,d1\r\nA,X,F2,0,2,8,2,d2\r\nB,X,F3,0,3,8,3,d3\r\n"
                    "A,X,F4,0,4,8,4,d4\r\n",
                    heading("A", "X") + entry("F1", 'B', "1", "1", "d1") +
                        entry("F2", 'B', "2", "2", "d2") + heading("B", "X") +
                        entry("F3", 'B', "3", "3", "d3") + heading("A", "X") +
                        entry("F4", 'B', "4", "4", "d4")},
        ListingCase{"CaseAndTrailingBlankDiffer",
                    "P,dir,F1,0,1,7,1,a\r\nP,DIR,F2,0,2,7,2,b\r\nP,DIR ,F3,0,3,7,3,c\r\n",
                    heading("P", "dir") + entry("F1", 'A', "1", "1", "a") + heading("P", "DIR") +
                        entry("F2", 'A', "2", "2", "b") + heading("P", "DIR ") +
                        entry("F3", 'A', "3", "3", "c")},
        ListingCase{"EmptyFirstDirectoryPair",
                    ",,NONAME,0,5,8,870101,first\r\nP,D,F,0,6,8,870102,second\r\n",
                    entry("NONAME", 'B', "5", "870101", "first") + heading("P", "D") +
                        entry("F", 'B', "6", "870102", "second")},
        ListingCase{"EndMarkAfterTheLastLine",
                    "P,D,F,0,6,8,870102,\"desc\"\r\n\x1A"
                    "garbage, never read",
                    heading("P", "D") + entry("F", 'B', "6", "870102", "desc")}),
    [](const auto& test) { return std::string(test.param.name); });

// SOURCE_DATE_EPOCH dates the title in UTC, whatever the local zone's date: a listing can be made
// again byte for byte. Noon UTC of 12-25-2025 is already the next day fourteen hours east.
TEST(SourceDateEpochTest, TheTitleTakesItsUtcDate) {
  const std::string body = heading("A", "X") + entry("F1", 'B', "1", "1", "d1");
  // At that moment EAST-14 reads 02:00 on the 26th and WEST13 23:00 on the 24th, so a title made
  // from local time would fail in both zones.
  for (const char* zone : {"UTC0", "EAST-14", "WEST13"}) {
    SCOPED_TRACE(zone);
    ScratchDirectory dir;
    write_file(dir / "VORNAK.IDX", "A,X,F1,0,1,8,1,d1\r\n");
    RunResult run = run_program_in(dir, std::string("SOURCE_DATE_EPOCH=1766664000 TZ=") + zone);
    EXPECT_EQ(run.exit_status, 0);
    // The date is fixed, so no midnight allowance is needed; an absent listing compares unequal
    // too.
    EXPECT_EQ(run.listing, head("12-25-2025") + body);
  }
}

// An older listing is emptied before the new one is written, whatever it held; an empty one is
// written as it stands.
TEST(ListingReplacementTest, TheOldListingLeavesNoByteBehind) {
  // The 10000 bytes are far more than the new listing needs, so a file overwritten without being
  // emptied would keep a tail of x.
  for (const std::string& old : {std::string(), std::string(10000, 'x')}) {
    SCOPED_TRACE(old.size());
    ScratchDirectory dir;
    write_file(dir / "VORNAK.IDX", "A,X,F1,0,1,8,1,d1\r\n");
    write_file(dir / "VORNAK.LST", old);
    std::time_t before = std::time(nullptr);
    RunResult run = run_program_in(dir);
    EXPECT_EQ(run.exit_status, 0);
    expect_listing(run, before, heading("A", "X") + entry("F1", 'B', "1", "1", "d1"));
  }
}

TEST(ProgramFailureTest, EndOfDataInsideARecordKeepsThePartialListing) {
  ScratchDirectory dir;
  // The second record stops after its fifth field. Nothing of it may be listed, while the finished
  // first record must be.
  write_file(dir / "VORNAK.IDX", "P,D,F,0,6,8,870102,done\r\nP,D,G,0,7");
  std::time_t before = std::time(nullptr);
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 62);
  expect_listing(run, before, heading("P", "D") + entry("F", 'B', "6", "870102", "done"));
  EXPECT_NE(run.screen.find("\n\nError 62  at pgm-ctr: 220\n"), std::string::npos) << run.screen;
}

TEST(ProgramFailureTest, OverflowWritesNothingOfItsRecord) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", "P,D,F,0,6,8,870102,done\r\nP,D,G,0,1E39,8,1,huge\r\n");
  std::time_t before = std::time(nullptr);
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 6);
  expect_listing(run, before, heading("P", "D") + entry("F", 'B', "6", "870102", "done"));
  EXPECT_NE(run.screen.find("Error 6  at pgm-ctr: 230"), std::string::npos) << run.screen;
}

TEST(ProgramFailureTest, MissingIndexCreatesNoListing) {
  ScratchDirectory dir;
  RunResult run = run_program_in(dir);
  // The counter 185 belongs to opening the index, which comes before the listing is opened at 190;
  // hence a missing index leaves the listing's place untouched.
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_FALSE(run.listing.has_value());
  EXPECT_NE(run.screen.find("Conversion in process...this may take a few minutes\n\n"
                            "Error 53  at pgm-ctr: 185\n"),
            std::string::npos)
      << run.screen;
}

TEST(ProgramFailureTest, MissingIndexLeavesAnExistingListingAlone) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.LST", "an older listing");
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_EQ(run.listing, "an older listing");
}

TEST(ProgramFailureTest, DirectoryNamedLikeTheListingIsRefused) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", "P,D,F,0,6,8,870102,done\r\n");
  std::filesystem::create_directory(dir / "VORNAK.LST");
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 75);
  EXPECT_NE(run.screen.find("Error 75  at pgm-ctr: 190"), std::string::npos) << run.screen;
}

TEST(ProgramFailureTest, FullDeviceEndsWith61) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", "P,D,F,0,6,8,870102,done\r\n");
  // /dev/full can be opened but refuses each write for lack of space, so the error comes from
  // writing. The link's target is no regular file, so run_program_in does not try to read it,
  // which would never end.
  std::filesystem::create_symlink("/dev/full", dir / "VORNAK.LST");
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 61);
  // The counter's value is left out of the expected text, so the test does not fix at which step
  // the failed write is noticed.
  EXPECT_NE(run.screen.find("Error 61  at pgm-ctr: "), std::string::npos) << run.screen;
}

}  // namespace
}  // namespace vornak::testing
