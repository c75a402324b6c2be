// The whole conversion on in-memory files that fail: refusals at opening and closing, a read error
// in the middle of the index, a disk that fills up. Each run must end with its error number and
// place and leave a listing that is a prefix of the one a run without the fault writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "conversion/driver.h"
#include "environment/errors.h"
#include "environment/text_space.h"
#include "support/conversion_run.h"

namespace vornak {
namespace {

using testing::MemoryFileSystem;

// Twelve records of 24 bytes in three directories.
std::string twelve_records() {
  std::string index;
  for (int i = 0; i < 12; ++i) {
    std::string n = std::to_string(10 + i);
    index += "P,D" + std::to_string(i / 4) + ",F" + n + ",0," + n + ",8," + n + ",d" + n + "\r\n";
  }
  return index;
}

struct Outcome {
  int status = -1;
  std::string report;   // row 3, where the report follows the progress message
  std::string listing;  // empty when none was created
};

// The whole run, from the banner to the end, on these files.
Outcome convert(MemoryFileSystem& files, BlockSizes sizes = {}) {
  const testing::WholeRun run = testing::run_whole_conversion(files, sizes);
  EXPECT_EQ(files.open_handles, 0);
  EXPECT_EQ(text_space().in_use(), 0u);
  Outcome result{run.status, run.rows[3], ""};
  auto listing = files.files.find("VORNAK.LST");
  if (listing != files.files.end()) result.listing = listing->second;
  return result;
}

// The place a run that wrote every piece the moment it was made would report when the disk
// refuses the listing's byte at `offset`: the title is its first three lines, a heading block the
// four lines from an empty one before "Directory " on, and every other line an entry line's.
Location place_of_byte(const std::string& listing, std::size_t offset) {
  std::size_t line = 0, heading_lines_left = 0;
  for (std::size_t at = 0; at < listing.size(); ++line) {
    std::size_t end = listing.find("\r\n", at);
    end = end == std::string::npos ? listing.size() : end + 2;
    if (line >= 3 && heading_lines_left == 0 && end - at == 2 &&
        listing.compare(end, 10, "Directory ") == 0)
      heading_lines_left = 4;
    Location place = line < 3                 ? Location::title
                     : heading_lines_left > 0 ? Location::directory_heading
                                              : Location::entry_line;
    if (heading_lines_left > 0) --heading_lines_left;
    if (offset < end) return place;
    at = end;
  }
  ADD_FAILURE() << "no byte " << offset;
  return Location::start_up;
}

std::string report_of(int number, Location place) {
  return "Error " + std::to_string(number) +
         "  at pgm-ctr: " + std::to_string(static_cast<int>(place));
}

// The listing that the index gives without faults.
std::string complete_listing(const std::string& index) {
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = index;
  Outcome run = convert(files);
  EXPECT_EQ(run.status, 0);
  return run.listing;
}

class DriverFaultTest : public ::testing::Test {
 protected:
  Outcome run() { return convert(files); }

  MemoryFileSystem files;
};

TEST_F(DriverFaultTest, ReadErrorInTheMiddleEndsWith72AndKeepsTheRecordsBeforeIt) {
  const std::string index = twelve_records();
  const std::string complete = complete_listing(index);
  files.files["VORNAK.IDX"] = index;
  files.read_error_after = 24 * 5 + 10;  // inside the sixth record
  Outcome result = run();
  EXPECT_EQ(result.status, 72);
  EXPECT_EQ(result.report, "Error 72  at pgm-ctr: 220");
  // Everything up to the fifth record's entry line, nothing of the sixth.
  std::size_t fifth = complete.find("F14");
  std::size_t after_fifth = complete.find("\r\n", fifth) + 2;
  EXPECT_EQ(result.listing, complete.substr(0, after_fifth));
}

TEST_F(DriverFaultTest, ReadErrorAtAnyByteLeavesAPrefixThatGrowsWithTheBytesRead) {
  const std::string index = twelve_records();
  const std::string complete = complete_listing(index);
  std::size_t previous = 0;
  for (long after = 0; after <= static_cast<long>(index.size()); ++after) {
    SCOPED_TRACE(after);
    MemoryFileSystem faulty;
    faulty.files["VORNAK.IDX"] = index;
    faulty.read_error_after = after;
    Outcome result = convert(faulty);
    EXPECT_EQ(result.status, 72);
    EXPECT_TRUE(complete.starts_with(result.listing));
    EXPECT_GE(result.listing.size(), previous);
    previous = result.listing.size();
  }
}

TEST_F(DriverFaultTest, ReadErrorOfTheFirstBlockCreatesNoListing) {
  files.files["VORNAK.IDX"] = twelve_records();
  files.files["VORNAK.LST"] = "an older listing";
  files.read_error_after = 0;
  Outcome result = run();
  EXPECT_EQ(result.status, 72);
  EXPECT_EQ(result.report, "Error 72  at pgm-ctr: 185");
  EXPECT_EQ(result.listing, "an older listing");
}

TEST_F(DriverFaultTest, PendingOverflowTakesThePlaceOfTheReadError) {
  files.files["VORNAK.IDX"] = "P,D,F,0,1,8,2,x\r\nP,D,G,0,1E39,8,2,far too long to be read";
  files.read_error_after = 40;  // after the overflow, inside the description
  Outcome result = run();
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.report, "Error 6  at pgm-ctr: 220");
}

TEST_F(DriverFaultTest, FullDiskKeepsExactlyTheBytesThatFit) {
  const std::string index = twelve_records();
  const std::string complete = complete_listing(index);
  for (long capacity = 0; capacity < static_cast<long>(complete.size()); ++capacity) {
    SCOPED_TRACE(capacity);
    MemoryFileSystem faulty;
    faulty.files["VORNAK.IDX"] = index;
    faulty.disk_capacity = capacity;
    Outcome result = convert(faulty);
    EXPECT_EQ(result.status, 61);
    // Closing wrote the block, but the refused byte is the title's, a heading's or a line's.
    EXPECT_EQ(result.report, report_of(61, place_of_byte(complete, result.listing.size())));
    EXPECT_EQ(result.listing, complete.substr(0, static_cast<std::size_t>(capacity)));
  }
}

// A disk that fills at any byte of the first blocks, and a later fault of the index (a number
// too large, an end inside a record, a read error): the report and the listing are those of a
// run that writes every piece at once and stops at the first refusal. The disk's refusal comes
// first wherever it falls before the later fault's place, even in the block still being filled.
TEST_F(DriverFaultTest, TheFirstFaultIsReportedAsIfEveryPieceWereWrittenAtOnce) {
  // Common records (the fast path's) in directories of three, one in the field readers' shape
  // and one whose name passes the type letter's column.
  std::string index;
  for (int i = 0; i < 60; ++i) {
    std::string n = std::to_string(i);
    std::string pair = "\"VK1:\",\"<DIR" + std::to_string(i / 3) + ">\",";
    if (i == 20)
      index += "VK1:,<ODD>,PLAIN.TXT,0,5,7,870101,plain\r\n";
    else if (i == 31)
      index += pair + "\"A-NAME-PAST-THE-LETTER.TXT\",0,5,8,870101,\"long\"\r\n";
    else
      index += pair + "\"F" + n + ".ZIP\",1," + n + ",8,8704" + n + ",\"description " +
               std::string(static_cast<std::size_t>(i % 30), 'd') + "\"\r\n";
  }
  struct Later {
    const char* name;
    std::string index;
    long read_error_after;
  };
  const std::size_t last_record = index.rfind("\"VK1:\"");
  std::string overflow = index;
  overflow.replace(overflow.rfind(",1,") + 3, 2, "1E39");
  const Later laters[] = {
      {"number too large", overflow, -1},
      {"end inside a record", index.substr(0, last_record + 20), -1},
      {"read error", index, static_cast<long>(last_record + 20)},
  };
  for (const Later& later : laters)
    for (std::size_t output_block : {64, 2048}) {
      SCOPED_TRACE(std::string(later.name) + ", blocks of " + std::to_string(output_block));
      const BlockSizes sizes{InputChannel::kDefaultBlock, output_block};
      MemoryFileSystem roomy;
      roomy.files["VORNAK.IDX"] = later.index;
      roomy.read_error_after = later.read_error_after;
      const Outcome made = convert(roomy, sizes);
      ASSERT_NE(made.status, 0);
      ASSERT_GT(made.listing.size(), 3 * output_block);
      // Every fill point next to a block's edge or a piece's, every fifth one between them.
      auto next_to_an_edge = [&](std::size_t fill) {
        const std::size_t in_block = fill % output_block;
        return in_block <= 1 || in_block == output_block - 1 || fill + 1 >= made.listing.size() ||
               place_of_byte(made.listing, fill) != place_of_byte(made.listing, fill + 1) ||
               (fill > 0 &&
                place_of_byte(made.listing, fill - 1) != place_of_byte(made.listing, fill));
      };
      for (std::size_t fill = 0; fill <= made.listing.size(); ++fill) {
        if (fill % 5 != 0 && !next_to_an_edge(fill)) continue;
        SCOPED_TRACE(fill);
        MemoryFileSystem faulty;
        faulty.files["VORNAK.IDX"] = later.index;
        faulty.read_error_after = later.read_error_after;
        faulty.disk_capacity = static_cast<long>(fill);
        const Outcome got = convert(faulty, sizes);
        const bool refused = fill < made.listing.size();
        ASSERT_EQ(got.report,
                  refused ? report_of(61, place_of_byte(made.listing, fill)) : made.report);
        ASSERT_EQ(got.status, refused ? 61 : made.status);
        ASSERT_TRUE(got.listing == made.listing.substr(0, fill));
      }
    }
}

TEST_F(DriverFaultTest, FullDiskWhileConvertingKeepsEveryBlockThatFit) {
  // A listing of many blocks; the disk fills in the middle of the conversion.
  std::string index;
  for (int i = 0; index.size() < 2 * OutputChannel::kDefaultBlock; ++i)
    index += "P,D" + std::to_string(i % 7) + ",NAME.EXT,0,1,8,2,d\r\n";
  const std::string complete = complete_listing(index);
  ASSERT_GT(complete.size(), OutputChannel::kDefaultBlock + 200000);
  files.files["VORNAK.IDX"] = index;
  files.disk_capacity = 200000;
  Outcome result = run();
  EXPECT_EQ(result.status, 61);
  EXPECT_TRUE(result.report.starts_with("Error 61  at pgm-ctr: 2")) << result.report;
  EXPECT_NE(result.report, "Error 61  at pgm-ctr: 280");
  EXPECT_EQ(result.listing, complete.substr(0, 200000));
}

struct RefusalCase {
  const char* name;
  const char* file;
  int refusal;  // errno
  int status;
  const char* report;
  friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class DriverRefusalTest : public DriverFaultTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DriverRefusalTest, OpeningRefusedEndsWithItsNumber) {
  files.files["VORNAK.IDX"] = twelve_records();
  files.files["VORNAK.LST"] = "an older listing";
  files.open_refusals[GetParam().file] = GetParam().refusal;
  Outcome result = run();
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.report, GetParam().report);
  // A refused index leaves the listing as it was; a refused listing is never written.
  EXPECT_EQ(result.listing, "an older listing");
}

INSTANTIATE_TEST_SUITE_P(Refusals, DriverRefusalTest,
                         ::testing::Values(RefusalCase{"UnreadableIndex", "VORNAK.IDX", EACCES, 75,
                                                       "Error 75  at pgm-ctr: 185"},
                                           RefusalCase{"IndexOnAMissingPath", "VORNAK.IDX", ENOTDIR,
                                                       76, "Error 76  at pgm-ctr: 185"},
                                           RefusalCase{"IndexWithTooManyFilesOpen", "VORNAK.IDX",
                                                       EMFILE, 67, "Error 67  at pgm-ctr: 185"},
                                           RefusalCase{"ListingOnAReadOnlyDisk", "VORNAK.LST",
                                                       EROFS, 70, "Error 70  at pgm-ctr: 190"},
                                           RefusalCase{"ListingMayNotBeWritten", "VORNAK.LST",
                                                       EACCES, 75, "Error 75  at pgm-ctr: 190"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DriverFaultTest, RefusedCloseOfTheIndexStillWritesTheWholeListing) {
  const std::string index = twelve_records();
  const std::string complete = complete_listing(index);
  files.files["VORNAK.IDX"] = index;
  files.close_refusal = EIO;
  Outcome result = run();
  EXPECT_EQ(result.status, 72);
  EXPECT_EQ(result.report, "Error 72  at pgm-ctr: 270");
  EXPECT_EQ(result.listing, complete);
}

}  // namespace
}  // namespace vornak
