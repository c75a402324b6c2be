// The whole conversion on arbitrary bytes as the index, on in-memory files with small blocks.
// Every input must end with the complete listing or with a numbered error, leave the text space
// and the file handles as it found them, and write no more than a bounded listing. The same input
// is then run again with faults (a read error with short reads, a disk that fills up), whose runs
// must give a prefix of the clean run's listing. Last, the check reads it on small blocks and on
// one that holds it whole: the same findings, and the end the conversion had. (The fast path
// against a plain loop of the field readers is the cheaper fast_path_fuzzer's.)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/index_check.h"
#include "environment/channel_set.h"
#include "environment/errors.h"
#include "environment/text_space.h"
#include "support/conversion_run.h"
#include "support/fixed_clock.h"

namespace {

using vornak::testing::MemoryFileSystem;

constexpr std::string_view kTitle =
    "HOST PUBLIC DOMAIN LISTING AS OF 03-05-2024\r\n\r\n"
    "NOTE: Type B is Binary; Type A is ASCII\r\n";
constexpr std::string_view kCompletion = "This conversion is complete--filename = vornak.lst";
// The rows that tell how the run ended: the progress message, then the completion message, or
// an empty row and the error report.
constexpr int kRowsKept = 4;

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "conversion fuzzer: %s %s\n", what, detail.c_str());
  std::abort();
}

struct Faults {
  // Small, so that block edges fall inside the input; the listing's large enough for the fast
  // path to take runs of records.
  vornak::BlockSizes blocks{256, 4096};
  std::size_t largest_read = static_cast<std::size_t>(-1);
  long read_error_after = -1;
  long disk_capacity = -1;
};

struct Outcome {
  int status = 0;
  bool has_listing = false;
  std::string listing;
  std::string rows[kRowsKept];  // from 1: the progress, then the completion or the report
};

Outcome convert(std::string_view index, const Faults& faults) {
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = std::string(index);
  files.largest_read = faults.largest_read;
  files.read_error_after = faults.read_error_after;
  files.disk_capacity = faults.disk_capacity;
  const vornak::testing::WholeRun run = vornak::testing::run_whole_conversion(files, faults.blocks);
  Outcome outcome;
  outcome.status = run.status;
  for (int row = 1; row < kRowsKept; ++row) outcome.rows[row] = run.rows[row];
  if (vornak::text_space().in_use() != 0)
    fail("the text space is not empty after the run:",
         std::to_string(vornak::text_space().in_use()));
  if (files.open_handles != 0) fail("a file is still open after the run");
  if (vornak::pending_numeric_fault() != 0) fail("a numeric fault is still pending");
  auto listing = files.files.find("VORNAK.LST");
  outcome.has_listing = listing != files.files.end();
  if (outcome.has_listing) outcome.listing = listing->second;
  return outcome;
}

bool reports_error(const Outcome& outcome) {
  std::string report = "Error" + vornak::whole_number_text(outcome.status) + " at pgm-ctr:";
  for (const std::string& row : outcome.rows)
    if (row.starts_with(report)) return true;
  return false;
}

bool one_of(int status, std::initializer_list<int> allowed) {
  for (int number : allowed)
    if (status == number) return true;
  return false;
}

// Without faults, an index can only end in a normal end, an index that ends inside a record
// (62) or a number beyond single precision (6).
void check_clean_run(std::string_view index, const Outcome& clean) {
  if (!clean.has_listing) fail("no listing was created");
  if (!clean.listing.starts_with(kTitle)) fail("the listing does not open with the title block");
  // Every record reads at least one byte per field and writes at most a heading block and an
  // entry line, each a bounded multiple of the bytes read.
  if (clean.listing.size() > kTitle.size() + 64 * index.size())
    fail("the listing is out of proportion to the index:", std::to_string(clean.listing.size()));
  if (clean.status == 0) {
    if (clean.rows[2] != kCompletion) fail("a normal end without the completion message");
    if (!clean.listing.ends_with("\r\n")) fail("a complete listing ends inside a line");
    return;
  }
  if (!one_of(clean.status, {6, 62})) fail("unexpected error", std::to_string(clean.status));
  if (!reports_error(clean)) fail("no report of error", std::to_string(clean.status));
}

void check_prefix(const Outcome& clean, const Outcome& faulty, const char* fault) {
  if (!clean.listing.starts_with(faulty.listing))
    fail("a faulty run's listing is no prefix of the clean one:", fault);
  if (faulty.status != 0 && !reports_error(faulty)) fail("no report after the fault:", fault);
}

void check_faulty_runs(std::string_view index, const Outcome& clean) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(index.data());
  const unsigned first = index.empty() ? 0 : bytes[0];
  const unsigned last = index.empty() ? 0 : bytes[index.size() - 1];

  // The read error's run also reads the index a few bytes at a time, which must change nothing;
  // the full disk's reads whole blocks, so that the fast path takes records into it.
  const std::size_t short_read = 1 + first % 13;

  // A read error past some byte: 72 (or a pending 6 in its place), unless the run had finished
  // with the bytes before it.
  long after = static_cast<long>(index.size() * last / 256);
  Outcome read_error =
      convert(index, Faults{.largest_read = short_read, .read_error_after = after});
  check_prefix(clean, read_error, "read error");
  if (read_error.status != clean.status && !one_of(read_error.status, {72, 6}))
    fail("a read error gave", std::to_string(read_error.status));
  if (read_error.status == clean.status && read_error.listing != clean.listing)
    fail("a read error gave the clean run's end with another listing");

  // A disk that holds fewer bytes than the listing: exactly the bytes that fit, and error 61, also
  // where the clean run ended in an error of its own: every byte refused was made before it.
  long capacity = static_cast<long>(clean.listing.size() * first / 256);
  Outcome full_disk = convert(index, Faults{.disk_capacity = capacity});
  check_prefix(clean, full_disk, "full disk");
  if (full_disk.listing.size() != static_cast<std::size_t>(capacity))
    fail("a full disk kept", std::to_string(full_disk.listing.size()));
  if (full_disk.status != 61) fail("a full disk gave", std::to_string(full_disk.status));
}

struct Checked {
  int status = 0;
  std::string findings;
};

Checked check(std::string_view index, vornak::BlockSizes blocks) {
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = std::string(index);
  vornak::testing::FixedClock clock;
  Checked checked;
  vornak::reset_error_state();
  checked.status = vornak::check_index(
      files, clock, [&](std::string_view text) { checked.findings += text; }, blocks);
  vornak::reset_error_state();
  return checked;
}

// The check finds the same wherever the index's blocks end, whether its fast path (which also
// looks for line ends in quoted texts) or its field readers took a record; it ends in the
// conversion's error, or in 0 or 1 after a complete conversion.
void check_the_check(std::string_view index, const Outcome& clean) {
  const Checked whole = check(index, vornak::BlockSizes{index.size() + 1, 4096});
  const Checked small = check(index, Faults{}.blocks);
  if (small.status != whole.status || small.findings != whole.findings)
    fail("the check differs on small blocks");
  if (clean.status != 0 ? whole.status != clean.status : !one_of(whole.status, {0, 1}))
    fail("the check ended in", std::to_string(whole.status));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view index(reinterpret_cast<const char*>(data), size);
  Outcome clean = convert(index, Faults{});
  check_clean_run(index, clean);
  check_faulty_runs(index, clean);
  check_the_check(index, clean);
  return 0;
}
