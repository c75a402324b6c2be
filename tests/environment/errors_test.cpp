/*
 * Checks the error state of a run: the wording of a report, the location a raised error carries,
 * the numeric fault that waits for the next error or check, and the numbers given to errno values.
 * That state outlives a single test, so the fixture resets it before and after each one. Errors
 * arrive as thrown RunError values, which a helper catches for comparison.
 */
#include "environment/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vornak {
namespace {

class ErrorsTest : public ::testing::Test {
 protected:
  // A fault left pending by one test would replace the first error raised in the next.
  void SetUp() override { reset_error_state(); }
  void TearDown() override { reset_error_state(); }
};

RunError caught(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error;
  }
  ADD_FAILURE() << "no error was raised";
  // ADD_FAILURE does not leave the function, so a value is still due; 0 matches no number expected
  // here.
  return RunError{0, Location::start_up};
}

TEST_F(ErrorsTest, ReportWordsAreExact) {
  EXPECT_EQ(error_report_text(RunError{53, Location::open_index}), "Error 53  at pgm-ctr: 185 ");
  EXPECT_EQ(error_report_text(RunError{53, Location::open_index}).size(), 26u);
  EXPECT_EQ(error_report_text(RunError{6, Location::check_after_record}),
            "Error 6  at pgm-ctr: 230 ");
  // A number ends with a blank and, unless negative, starts with one in the sign's place.
  EXPECT_EQ(whole_number_text(-5), "-5 ");
  EXPECT_EQ(whole_number_text(0), " 0 ");
}

TEST_F(ErrorsTest, RaiseCarriesTheCurrentLocation) {
  set_location(Location::open_listing);
  RunError error = caught([] { raise_error(61); });
  EXPECT_EQ(error.number, 61);
  EXPECT_EQ(error.location, Location::open_listing);
  {
    // The inner block ends the scope's life, which puts open_listing back.
    LocationScope scope(Location::check_at_type_letter);
    EXPECT_EQ(current_location(), Location::check_at_type_letter);
  }
  EXPECT_EQ(current_location(), Location::open_listing);
}

TEST_F(ErrorsTest, PendingFaultTakesThePlaceOfTheNextErrorOnce) {
  check_numeric_fault();  // nothing pending: nothing happens
  record_numeric_fault(6);
  record_numeric_fault(11);  // the first fault stays
  EXPECT_EQ(pending_numeric_fault(), 6);
  EXPECT_EQ(caught([] { raise_error(62); }).number, 6);
  EXPECT_EQ(pending_numeric_fault(), 0);  // reported, so cleared
  EXPECT_EQ(caught([] { raise_error(62); }).number, 62);
  record_numeric_fault(11);
  EXPECT_EQ(caught([] { check_numeric_fault(); }).number, 11);
  // Would throw, and so fail the test, if the check before had left 11 pending.
  check_numeric_fault();
}

TEST_F(ErrorsTest, PlatformErrorsMapThroughTheTables) {
  struct Case {
    int err;
    int number;
  };
  const Case cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76},   {EMFILE, 67},       {ENFILE, 67}, {EACCES, 75},
      {EPERM, 75},  {EISDIR, 75},    {EROFS, 70},        {EIO, 72},    {ENOSPC, 61},
      {EDQUOT, 61}, {ENOMEM, 7},     {EXDEV, 74},        {EBADF, 51},  {EINVAL, 51},
      {ENXIO, 57},  {0, 51},         {ENAMETOOLONG, 76}, {ELOOP, 76},  {ETXTBSY, 75},
      {ENODEV, 57}, {ENOMEDIUM, 71}, {EFBIG, 61},        {EEXIST, 51}, {EINTR, 51},
  };
  for (const Case& c : cases) EXPECT_EQ(error_for_errno(c.err), c.number) << "errno " << c.err;
  // A file that cannot be created for want of its directory; every other refusal as above.
  EXPECT_EQ(error_for_creating(ENOENT), 76);
  EXPECT_EQ(error_for_creating(EACCES), 75);
}

}  // namespace
}  // namespace vornak
