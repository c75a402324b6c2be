#include "frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/memory_file_system.h"
#include "support/open_channel.h"
#include "support/quiet_terminal.h"
#include "support/run_error.h"
#include "support/screen_text.h"

// The start-up check asks for more memory than exists; under AddressSanitizer that request must
// fail as it does outside it, returning null, rather than abort the test binary.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace vornak {
namespace {

using testing::is_open;
using testing::MemoryFileSystem;
using testing::QuietTerminal;
using testing::row_text;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_error_state(); }
  void TearDown() override { reset_error_state(); }
  QuietTerminal terminal;
  MemoryFileSystem files;
};

// The refusal's own lines are the program's (the memory sweep of the end-to-end tests).
TEST_F(FrameTest, StartUpCheckRefusesOnlyMemoryThatCannotBeHad) {
  EXPECT_TRUE(pass_start_up_checks());
  EXPECT_FALSE(pass_start_up_checks(static_cast<std::size_t>(-1) / 2));
}

TEST_F(FrameTest, ErrorReportStandsBelowAnEmptyRowInColourSeven) {
  Console console(terminal);
  ChannelSet channels(files);
  std::optional<RunError> ended_by;
  int status = run_to_the_end(
      console, channels,
      [&] {
        console.set_color(15);
        console.print_text("progress");
        console.new_line();
        channels.open_channel(2, "OUT", "O", 128);
        channels.output(2).write_text("kept");
        set_location(Location::open_index);
        raise_error(53);
      },
      &ended_by);
  EXPECT_EQ(status, 53);
  ASSERT_TRUE(ended_by.has_value());  // for the diagnostic that follows the report
  EXPECT_EQ(ended_by->number, 53);
  EXPECT_EQ(ended_by->location, Location::open_index);
  EXPECT_EQ(row_text(console, 2), "");
  EXPECT_EQ(row_text(console, 3), "Error 53  at pgm-ctr: 185");
  EXPECT_EQ(console.attribute_at(3, 1), 7);
  EXPECT_EQ(console.cursor_row(), 3);     // no line end after the report
  EXPECT_EQ(files.files["OUT"], "kept");  // the channel was closed, its bytes in the file
  EXPECT_FALSE(is_open(channels, 2));
  EXPECT_EQ(terminal.finishes, 1);
}

TEST_F(FrameTest, PendingFaultIsReportedInPlaceOfTheFailingStep) {
  Console console(terminal);
  ChannelSet channels(files);
  int status = run_to_the_end(console, channels, [&] {
    record_numeric_fault(6);
    raise_error(62);
  });
  EXPECT_EQ(status, 6);
  EXPECT_EQ(pending_numeric_fault(), 0);
}

TEST_F(FrameTest, NormalEndClosesEverythingAndExitsWithZero) {
  Console console(terminal);
  ChannelSet channels(files);
  int status = run_to_the_end(console, channels, [&] {
    channels.open_channel(2, "OUT", "O", 128);
    channels.output(2).write_text("all of it");
    record_numeric_fault(6);  // still pending at the normal end: not reported
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(files.files["OUT"], "all of it");
  EXPECT_EQ(files.open_handles, 0);
  EXPECT_EQ(terminal.finishes, 1);
}

}  // namespace
}  // namespace vornak
