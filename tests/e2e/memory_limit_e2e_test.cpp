// The built program under every limit of its address space (ulimit -v): it converts, refuses to
// start for memory, or is refused by the system's loader before it runs; never an abort, never an
// error in mid-run, and an existing listing stays as it was unless the conversion ran.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "e2e/robustness_support.h"

namespace vornak::testing {
namespace {

constexpr int kLoaderRefused = 127;  // the status the dynamic loader (or exec) fails with
constexpr const char kOldListing[] = "an old listing, to be kept\r\n";
constexpr const char kRefusal[] = "Program too big to fit in memory\n";

enum class Outcome { converted, refused, not_loaded };

struct LimitedRun {
  std::optional<Outcome> outcome;  // none: an end the program must never have
  std::string account;             // what happened, for the failure message
};

class MemoryLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit swept here";
#endif
    write_file(dir / "VORNAK.IDX", made_up_index(200));
    RunResult free_run = run_program_in(dir);
    ASSERT_EQ(free_run.exit_status, 0);
    ASSERT_TRUE(free_run.listing.has_value());
    expected_listing = after_title(*free_run.listing);
  }

  LimitedRun run_with_limit(long kilobytes) {
    write_file(dir / "VORNAK.LST", kOldListing);
    RunResult run = run_program_in(dir, "ulimit -v " + std::to_string(kilobytes) + ";");
    std::string listing = run.listing.value_or("(none)");
    std::string diagnostic = read_file(dir / "screen.err");
    std::ostringstream account;
    account << "ulimit -v " << kilobytes << ": status " << run.exit_status << ", signal "
            << run.signal << ", stderr '" << diagnostic << "', listing of " << listing.size()
            << " bytes";
    LimitedRun result{std::nullopt, account.str()};
    bool kept = listing == kOldListing;
    if (run.exit_status == 0 && after_title(listing) == expected_listing)
      result.outcome = Outcome::converted;
    else if (run.exit_status == 1 && kept && run.screen == kRefusal &&
             diagnostic == std::string("vornak-convert: ") + kRefusal)
      result.outcome = Outcome::refused;
    else if (run.exit_status == kLoaderRefused && kept && run.screen.empty())
      result.outcome = Outcome::not_loaded;
    return result;
  }

  ScratchDirectory dir;
  std::string expected_listing;
};

// Coarse steps over the whole span from a limit the loader refuses to one with room to spare,
// then every page around the limit where the program starts to convert: that edge is where a
// check that asks for too little would let the run start and fail inside.
TEST_F(MemoryLimitTest, EveryLimitConvertsRefusesOrIsRefusedByTheLoader) {
  constexpr long kLowest = 1024, kHighest = 12 * 1024, kCoarse = 64, kPage = 4;
  std::optional<long> first_converted;
  bool refused_seen = false;
  for (long limit = kLowest; limit <= kHighest; limit += kCoarse) {
    LimitedRun run = run_with_limit(limit);
    ASSERT_TRUE(run.outcome.has_value()) << run.account;
    refused_seen |= run.outcome == Outcome::refused;
    if (run.outcome == Outcome::converted && !first_converted) first_converted = limit;
  }
  ASSERT_TRUE(first_converted.has_value()) << "no limit up to " << kHighest << " KB converts";
  EXPECT_TRUE(refused_seen) << "no limit shows the refusal";
  for (long limit = *first_converted - 2 * kCoarse; limit <= *first_converted + kCoarse;
       limit += kPage) {
    LimitedRun run = run_with_limit(limit);
    EXPECT_TRUE(run.outcome.has_value()) << run.account;
  }
}

// The answers and the check under the same limits: each either does what it does without a
// limit, the check refuses to start for memory (status 1, the refusal on standard error alone),
// or the loader refuses (127); never an abort.
TEST_F(MemoryLimitTest, TheAnswersAndTheCheckNeverAbortUnderALimit) {
  struct Way {
    const char* argument;
    int status;  // with no limit
  };
  const Way ways[] = {{"--version", 0}, {"--help", 0}, {"--unknown", 2}, {"--check", 0}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.argument);
    const std::string command = "cd '" + dir.path().string() + "' && exec '" + VORNAK_BINARY +
                                "' " + way.argument + " </dev/null >out 2>err";
    auto status_of = [](int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw); };
    ASSERT_EQ(status_of(std::system(command.c_str())), way.status);
    const std::string free_out = read_file(dir / "out"), free_err = read_file(dir / "err");
    for (long limit = 1024; limit <= 12 * 1024; limit += 64) {
      const int status =
          status_of(std::system(("ulimit -v " + std::to_string(limit) + "; " + command).c_str()));
      const std::string out = read_file(dir / "out"), err = read_file(dir / "err");
      const bool as_free = status == way.status && out == free_out && err == free_err;
      const bool refused = std::string_view(way.argument) == "--check" && status == 1 &&
                           out.empty() && err == std::string("vornak-convert: ") + kRefusal;
      EXPECT_TRUE(as_free || refused || status == kLoaderRefused)
          << "ulimit -v " << limit << ": status " << status << ", stderr '" << err << "'";
    }
  }
}

}  // namespace
}  // namespace vornak::testing
