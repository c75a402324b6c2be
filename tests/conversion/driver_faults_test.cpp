// The whole conversion on in-memory files that fail: refusals at opening and closing, a read error
// in the middle of the index, a disk that fills up. Each run must end with its error number and
// leave a listing that is a prefix of the one a run without the fault writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/console.h"
#include "conversion/driver.h"
#include "conversion/listing_writer.h"
#include "environment/errors.h"
#include "environment/run_frame.h"
#include "environment/text_space.h"
#include "support/memory_file_system.h"
#include "support/quiet_terminal.h"

namespace vornak {
namespace {

using testing::FixedClock;
using testing::MemoryFileSystem;
using testing::QuietTerminal;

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
Outcome convert(MemoryFileSystem& files) {
  reset_error_state();
  Outcome result;
  QuietTerminal terminal;
  FixedClock clock;
  {
    Console console(terminal);
    ChannelSet channels(files);
    result.status = run_to_the_end(console, channels, [&] {
      ListingWriter writer(channels, kListingChannel, clock, "HOST");
      run_conversion(console, channels, writer);
    });
    for (int column = 1; column <= Console::kColumns; ++column)
      result.report.push_back(static_cast<char>(console.character_at(3, column)));
    result.report.erase(result.report.find_last_not_of(' ') + 1);
  }
  EXPECT_EQ(files.open_handles, 0);
  EXPECT_EQ(text_space().in_use(), 0u);
  auto listing = files.files.find("VORNAK.LST");
  if (listing != files.files.end()) result.listing = listing->second;
  return result;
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
    // The listing's block goes to the file when the channel closes.
    EXPECT_EQ(result.report, "Error 61  at pgm-ctr: 280");
    EXPECT_EQ(result.listing, complete.substr(0, static_cast<std::size_t>(capacity)));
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
                         [](const auto& info) { return std::string(info.param.name); });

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
