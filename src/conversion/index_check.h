// The check of an index: it is read as a conversion reads it (the same channels, the same name
// lookup, the same record loop with its fast path), but the listing goes nowhere (the writer lays
// out no entry line: it cannot fail on what an index holds), and each thing a keeper would want to
// know before publishing a listing is told on a line of its own, in the form "FILE: line N (byte
// M): what", with a one-line summary at the end.
//
// What is told: every irregular record (record_shape.h); a length or date that the listing shows
// in the "%" form (more than its seven places) or rounded (a fraction); a file name wider than its
// column, whose entry then takes two lines; a number field whose text holds no digit, read as 0
// (a header row shows so); and the fault that would end a conversion, with its number. The fast
// path's records need no look: their names fit, their numbers are whole and fit, their texts are
// short, and they are regular.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/index_record.h"
#include "conversion/record_shape.h"
#include "environment/channel_set.h"
#include "environment/clock.h"
#include "environment/errors.h"
#include "environment/file_system.h"
#include "environment/line_ends.h"

namespace vornak {

// The exit status of a check whose index converts but has findings.
inline constexpr int kFindingsStatus = 1;

// Where the findings' text goes, some kilobytes at a time.
using FindingsOutput = std::function<void(std::string_view)>;

class IndexFindings {
 public:
  enum Notice : std::uint8_t { percent_form, rounded, wide_name, no_number, kNotices };

  // Made before the index is opened: its name as opened is taken at the first finding.
  IndexFindings(FileSystem& files, FindingsOutput output);
  ~IndexFindings() {
    if (index_again_ >= 0) files_.close(index_again_);
  }
  IndexFindings(const IndexFindings&) = delete;
  IndexFindings& operator=(const IndexFindings&) = delete;

  // A record the field readers read, with what they saw of its shape.
  void record_read(const IndexRecord& record, const RecordShape& shape);
  // A record that an error cut short: only its shape so far.
  void record_cut(const RecordShape& shape);
  // The fault that ended the reading if any (its words as the diagnostic has them), the summary
  // line, then everything to the output; returns the count of findings.
  std::uint64_t finish(std::uint64_t records, std::uint64_t headings,
                       const std::optional<RunError>& fault);

 private:
  // A finding of the kind counted in `kind_count`.
  void finding(std::uint64_t& kind_count, std::uint64_t byte, std::string_view what,
               std::string_view more = {});
  void number(std::uint64_t byte, std::string_view name, float value);
  void flush();
  // The index's name as it was opened (the check asks only once the index is open, or failed to).
  const std::string& name();

  FileSystem& files_;
  std::string name_;  // empty until name() is first asked
  // The index opened again, for its lines, when the first finding asks for one; -1 when it
  // cannot be (or may not be: a pipe's bytes would be taken from the run).
  int index_again_;
  LineCounter lines_;
  FindingsOutput output_;
  std::string pending_;
  std::array<std::uint64_t, kIrregularityKinds> irregular_{};
  std::array<std::uint64_t, kNotices> notices_{};
};

// Checks VORNAK.IDX of `files` and writes the findings to `output`. Returns the exit status: 0
// when the index converts completely and nothing is found, kFindingsStatus when it converts with
// findings, the error's number when a conversion would end in an error.
int check_index(FileSystem& files, Clock& clock, const FindingsOutput& output,
                BlockSizes sizes = {});

}  // namespace vornak
