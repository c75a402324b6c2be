// The whole conversion on arbitrary bytes as the index, on in-memory files. Every input must end
// with the complete listing or with a numbered error, leave the text space and the file handles
// as it found them, and write no more than a bounded listing. The same input is then run again
// with faults (a read error, a disk that fills up, both with short reads), whose runs must give a
// prefix of the clean run's listing. Pieces of the input also hold the fast paths to the general
// ones: number parsing, the rounding to single precision, number text and the picture's fields,
// records read at once, and entry lines made in one go.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "conversion/driver.h"
#include "conversion/index_reader.h"
#include "conversion/listing_writer.h"
#include "conversion/number_parse.h"
#include "conversion/number_text.h"
#include "conversion/picture.h"
#include "environment/channels.h"
#include "environment/clock.h"
#include "environment/error_report.h"
#include "environment/errors.h"
#include "environment/run_frame.h"
#include "environment/text_space.h"
#include "support/memory_file_system.h"
#include "support/quiet_terminal.h"

namespace {

using vornak::testing::FixedClock;
using vornak::testing::MemoryFileSystem;
using vornak::testing::QuietTerminal;

constexpr std::string_view kTitle =
    "HOST PUBLIC DOMAIN LISTING AS OF 03-05-2024\r\n\r\n"
    "NOTE: Type B is Binary; Type A is ASCII\r\n";
constexpr std::string_view kCompletion = "This conversion is complete--filename = vornak.lst";
constexpr std::size_t kFieldLimit = 255;
// The rows that tell how the run ended: the progress message, then the completion message, or
// an empty row and the error report.
constexpr int kRowsKept = 4;
// How much of the input's beginning is also read as single-precision bit patterns.
constexpr std::size_t kValueBytes = 256;

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "conversion fuzzer: %s %s\n", what, detail.c_str());
  std::abort();
}

struct Faults {
  std::size_t largest_read = static_cast<std::size_t>(-1);
  long read_error_after = -1;
  long disk_capacity = -1;
  bool background_io = false;
};

struct Outcome {
  int status = 0;
  bool has_listing = false;
  std::string listing;
  std::string rows[kRowsKept];  // from 1: the progress, then the completion or the report
};

std::string row_text(const vornak::Console& console, int row) {
  std::string text;
  for (int column = 1; column <= vornak::Console::kColumns; ++column)
    text.push_back(static_cast<char>(console.character_at(row, column)));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Outcome convert(std::string_view index, const Faults& faults) {
  vornak::reset_error_state();
  Outcome outcome;
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = std::string(index);
  files.largest_read = faults.largest_read;
  files.read_error_after = faults.read_error_after;
  files.disk_capacity = faults.disk_capacity;
  files.background_io = faults.background_io;
  QuietTerminal terminal;
  FixedClock clock;
  {
    vornak::Console console(terminal);
    vornak::ChannelSet channels(files);
    outcome.status = vornak::run_to_the_end(console, channels, [&] {
      vornak::ListingWriter writer(channels, vornak::kListingChannel, clock, "HOST");
      vornak::run_conversion(console, channels, writer);
    });
    for (int row = 1; row < kRowsKept; ++row) outcome.rows[row] = row_text(console, row);
  }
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

  // Both fault runs also read the index a few bytes at a time, which must change nothing.
  const std::size_t short_read = 1 + first % 13;

  // A read error past some byte: 72 (or a pending 6 in its place), unless the run had finished
  // with the bytes before it.
  long after = static_cast<long>(index.size() * last / 256);
  Outcome read_error = convert(
      index, Faults{.largest_read = short_read, .read_error_after = after, .background_io = true});
  check_prefix(clean, read_error, "read error");
  if (read_error.status != clean.status && !one_of(read_error.status, {72, 6}))
    fail("a read error gave", std::to_string(read_error.status));
  if (read_error.status == clean.status && read_error.listing != clean.listing)
    fail("a read error gave the clean run's end with another listing");

  // A disk that holds fewer bytes than the listing: exactly the bytes that fit, and error 61
  // (a run that failed anyway keeps its own error; the flush at the end ignores the full disk).
  long capacity = static_cast<long>(clean.listing.size() * first / 256);
  Outcome full_disk = convert(
      index, Faults{.largest_read = short_read, .disk_capacity = capacity, .background_io = true});
  check_prefix(clean, full_disk, "full disk");
  if (full_disk.listing.size() != static_cast<std::size_t>(capacity))
    fail("a full disk kept", std::to_string(full_disk.listing.size()));
  if (full_disk.status != 61 && (clean.status == 0 || full_disk.status != clean.status))
    fail("a full disk gave", std::to_string(full_disk.status));
}

bool same_value(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

void check_number_text(float value) {
  char fast[vornak::kNumberTextCapacity];
  char general[vornak::kNumberTextCapacity];
  std::size_t fast_size = vornak::number_text(value, fast);
  std::size_t general_size = vornak::number_text_general(value, general);
  if (fast_size > sizeof fast || general_size > sizeof general) fail("a number text overran");
  if (std::string_view(fast, fast_size) != std::string_view(general, general_size))
    fail("the number text paths differ:",
         std::string(fast, fast_size) + "|" + std::string(general, general_size));
}

// The listing's picture, and one taken from the input's first line, each installed in two
// pictures: one formats through the fast path, the other through the general path alone.
class PicturePair {
 public:
  explicit PicturePair(std::string_view picture) : picture_(picture) { install(); }
  void check(float value) {
    if (!usable_ || !std::isfinite(value)) return;
    std::string fast_piece, general_piece;
    int fast_error = format(fast_, value, false, fast_piece);
    int general_error = format(general_, value, true, general_piece);
    if (fast_error != general_error || fast_piece != general_piece ||
        fast_.position() != general_.position())
      fail("the picture paths differ:",
           "picture '" + picture_ + "' value " + std::to_string(value) + ": '" + fast_piece +
               "' error " + std::to_string(fast_error) + " position " +
               std::to_string(fast_.position()) + ", general '" + general_piece + "' error " +
               std::to_string(general_error) + " position " + std::to_string(general_.position()));
    // A text field stops the numbers (the listing's picture does so at its third item): it
    // takes a text, and after any other error the picture starts again, as every entry line does.
    if (fast_error == kFieldOfOtherKind) fast_error = check_text();
    if (fast_error != 0) install();
  }

 private:
  void install() {
    try {
      fast_.set_picture(picture_);
      general_.set_picture(picture_);
    } catch (const vornak::RunError&) {
      usable_ = false;
    }
  }
  // Texts have one path; both pictures must still agree. Returns the error, or 0.
  int check_text() {
    std::string_view text = ++texts_ % 2 == 0 ? std::string_view() : "Archiver, v1";
    std::string pieces[2];
    int errors[2] = {0, 0};
    vornak::Picture* pictures[2] = {&fast_, &general_};
    for (int i = 0; i < 2; ++i) {
      try {
        pieces[i] = pictures[i]->format_text(text);
      } catch (const vornak::RunError& error) {
        errors[i] = error.number;
      }
    }
    if (errors[0] != errors[1] || pieces[0] != pieces[1] || fast_.position() != general_.position())
      fail("a text item differs after the same numbers:", picture_);
    return errors[0];
  }
  static int format(vornak::Picture& picture, float value, bool general, std::string& piece) {
    try {
      piece = general ? picture.format_number_general(value) : picture.format_number(value);
      return 0;
    } catch (const vornak::RunError& error) {
      return error.number;
    }
  }
  static constexpr int kFieldOfOtherKind = 13;
  std::string picture_;
  vornak::Picture fast_, general_;
  bool usable_ = true;
  unsigned texts_ = 0;
};

struct NumberPaths {
  PicturePair listing{vornak::ListingWriter::kEntryPicture};
  PicturePair from_input;

  explicit NumberPaths(std::string_view index)
      : from_input(index.substr(0, std::min(index.find_first_of("\r\n"), kFieldLimit))) {}

  void check_value(float value) {
    check_number_text(value);
    listing.check(value);
    from_input.check(value);
  }

  void check_field(std::string_view field) {
    long double fast = vornak::parse_number(field);
    long double general = vornak::parse_number_general(field);
    if (!same_value(fast, general)) fail("the number parse paths differ:", std::string(field));
    vornak::reset_error_state();
    float single = vornak::parse_single(field);
    int single_fault = vornak::pending_numeric_fault();
    vornak::reset_error_state();
    float rounded = vornak::round_to_single(general);
    if (std::memcmp(&single, &rounded, sizeof single) != 0 ||
        single_fault != vornak::pending_numeric_fault())
      fail("the single-precision parse paths differ:", std::string(field));
    vornak::reset_error_state();  // a pending overflow would take the place of later errors
    check_value(rounded);
  }
};

// The input cut where a number field would end, each piece at most a field buffer long; and
// each aligned four bytes of its beginning taken as a single-precision value.
void check_number_paths(std::string_view index) {
  {
    NumberPaths paths(index);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= index.size(); ++i) {
      bool ends = i == index.size() || index[i] == ',' || index[i] == ' ' || index[i] == '\r' ||
                  index[i] == '\n' || i - start == kFieldLimit;
      if (!ends) continue;
      paths.check_field(index.substr(start, i - start));
      start = i + (i < index.size() && i - start != kFieldLimit ? 1 : 0);
    }
    for (std::size_t i = 0; i + 4 <= std::min(index.size(), kValueBytes); i += 4) {
      float value;
      std::memcpy(&value, index.data() + i, sizeof value);
      paths.check_value(value);
    }
  }
  vornak::reset_error_state();  // the rounding may have left an overflow pending
  if (vornak::text_space().in_use() != 0) fail("the pictures left texts in the text space");
}

// The records of the index as one text each (fields, numbers as bit patterns, the pending fault),
// read either each record at once or its fields one by one; the last entry is how reading ended.
std::vector<std::string> read_records(std::string_view index, bool at_once,
                                      std::vector<vornak::IndexRecord>* kept) {
  vornak::reset_error_state();
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = std::string(index);
  vornak::ChannelSet channels(files);
  std::vector<std::string> got;
  auto bits = [](float value) {
    std::uint32_t pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    return "|" + std::to_string(pattern);
  };
  try {
    channels.open_channel(1, "VORNAK.IDX", "I", 128);
    vornak::IndexRecord record;
    while (!vornak::index_at_end(channels, 1)) {
      if (at_once) {
        vornak::read_index_record(channels, 1, record);
      } else {
        vornak::read_text_field(channels, 1, record.dir_prefix);
        vornak::read_text_field(channels, 1, record.dir_name);
        vornak::read_text_field(channels, 1, record.file_name);
        record.aux_number = vornak::read_number_field(channels, 1);
        record.length = vornak::read_number_field(channels, 1);
        record.type_code = vornak::read_number_field(channels, 1);
        record.date = vornak::read_number_field(channels, 1);
        vornak::read_text_field(channels, 1, record.description);
      }
      got.push_back(std::string(record.dir_prefix.view()) + "|" +
                    std::string(record.dir_name.view()) + "|" +
                    std::string(record.file_name.view()) + bits(record.aux_number) +
                    bits(record.length) + bits(record.type_code) + bits(record.date) + "|" +
                    std::string(record.description.view()) + "|" +
                    std::to_string(vornak::pending_numeric_fault()));
      vornak::reset_error_state();
      if (kept != nullptr) kept->push_back(record);
    }
    got.emplace_back("end");
  } catch (const vornak::RunError& error) {
    got.push_back("error " + std::to_string(error.number));
  }
  vornak::reset_error_state();
  return got;
}

// One entry line and the text space it leaves taken, from a fresh writer (the general way) or
// after a first line (the line made in one go, where it can be).
std::string write_line(const vornak::IndexRecord& record, bool after_a_line) {
  std::size_t before = vornak::text_space().in_use();
  MemoryFileSystem files;
  std::string line;
  {
    vornak::ChannelSet channels(files);
    channels.open_channel(2, "VORNAK.LST", "O", 128);
    FixedClock clock;
    vornak::ListingWriter writer(channels, 2, clock, "HOST");
    if (after_a_line) {
      writer.write_entry_line(record);
      channels.output(2).flush();
      files.files["VORNAK.LST"].clear();
    }
    writer.write_entry_line(record);
    line = std::to_string(vornak::text_space().in_use() - before) + "|";
    channels.close_channel(2);
  }
  return line + files.files["VORNAK.LST"];
}

void check_record_paths(std::string_view index) {
  constexpr std::size_t kLinesChecked = 64;
  std::vector<vornak::IndexRecord> records;
  if (read_records(index, true, &records) != read_records(index, false, nullptr))
    fail("a record read at once differs from its fields read one by one");
  for (std::size_t i = 0; i < records.size() && i < kLinesChecked; ++i)
    if (write_line(records[i], true) != write_line(records[i], false))
      fail("an entry line made in one go differs from the general way's");
  vornak::reset_error_state();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view index(reinterpret_cast<const char*>(data), size);
  check_number_paths(index);
  check_record_paths(index);
  Outcome clean = convert(index, Faults{});
  check_clean_run(index, clean);
  check_faulty_runs(index, clean);
  return 0;
}
