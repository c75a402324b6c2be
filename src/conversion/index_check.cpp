#include "conversion/index_check.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <numeric>

#include "conversion/driver.h"
#include "conversion/listing_writer.h"
#include "conversion/number_text.h"
#include "environment/diagnostic.h"

namespace vornak {
namespace {

constexpr std::size_t kOutputChunk = 64 * 1024;
// The least whole number too wide for the seven places of the length and the date in the entry
// line; a sign takes one of them.
constexpr double kTooWideForThePlaces = 1e7;

// The files of the run, with the listing sent nowhere: nothing is created or replaced. The listing
// is the one file a run writes, so every write is taken as done.
class WithoutListing final : public FileSystem {
 public:
  explicit WithoutListing(FileSystem& files) : files_(files) {}
  Opening open_for_reading(const std::string& name) override {
    return files_.open_for_reading(name);
  }
  Opening create_for_writing(const std::string&) override { return kNowhere; }
  long read(int handle, void* buffer, std::size_t size) override {
    return files_.read(handle, buffer, size);
  }
  long write(int, const void*, std::size_t size) override { return static_cast<long>(size); }
  int close(int handle) override { return handle == kNowhere ? 0 : files_.close(handle); }
  int native_descriptor(int handle) const override {
    return handle == kNowhere ? -1 : files_.native_descriptor(handle);
  }

 private:
  static constexpr int kNowhere = INT_MAX;
  FileSystem& files_;
};

// The few words for each kind in the summary, after the count: for one, and for more (none when
// they are the same).
struct Label {
  std::string_view one, more;
};
constexpr std::array<Label, kIrregularityKinds> kIrregularLabels = {{
    {"", ""},
    {"with more than eight fields", ""},
    {"with fewer than eight fields", ""},
    {"with a quote over a line end", ""},
    {"with fields run together", ""},
    {"with a field cut", ""},
    {"beginning inside a line", ""},
}};
constexpr std::array<Label, IndexFindings::kNotices> kNoticeLabels = {{
    {"number in the % form", "numbers in the % form"},
    {"number rounded", "numbers rounded"},
    {"file name too wide", "file names too wide"},
    {"number field with no number", "number fields with no number"},
}};

// The number fields at 0-based places 3 to 6, as a finding names them.
constexpr std::array<std::string_view, 4> kNumberFields = {"the fourth field", "the length",
                                                           "the type", "the date"};

// The number text without the blanks around it: its sign place's, when it has no sign, and the
// one after it.
std::string number_words(float value) {
  char text[kNumberTextCapacity];
  const std::size_t length = number_text(value, text);
  const std::size_t first = text[0] == ' ' ? 1 : 0;
  return std::string(text + first, length - 1 - first);
}

constexpr int kNotOpened = INT_MIN;

}  // namespace

IndexFindings::IndexFindings(FileSystem& files, FindingsOutput output)
    : files_(files),
      index_again_(kNotOpened),
      lines_([this](char* into, std::size_t size) -> long {
        if (index_again_ == kNotOpened)
          index_again_ = may_read_again(name()) ? files_.open_for_reading(name()).handle : -1;
        return index_again_ < 0 ? 0 : files_.read(index_again_, into, size);
      }),
      output_(std::move(output)) {}

const std::string& IndexFindings::name() {
  if (name_.empty()) name_ = noted_index_name();
  return name_;
}

void IndexFindings::finding(std::uint64_t& kind_count, std::uint64_t byte, std::string_view what,
                            std::string_view more) {
  ++kind_count;
  // Appended in place: a damaged index can have a finding in every record.
  auto append_number = [this](std::uint64_t number) {
    char digits[20];
    pending_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  };
  const std::uint64_t line = lines_.line_of(byte);
  pending_.append(name()).append(": ");
  if (line != 0) {
    pending_.append("line ");
    append_number(line);
    pending_.append(" (");
  }
  pending_.append("byte ");
  append_number(byte);
  pending_.append(line != 0 ? "): " : ": ").append(what).append(more).push_back('\n');
  if (pending_.size() >= kOutputChunk) flush();
}

// A length or a date in the entry line's seven places: whole, rounded half away from zero, with
// the sign taking a place; a number that needs more is shown as its number text after a "%".
void IndexFindings::number(std::uint64_t byte, std::string_view name, float value) {
  const bool negative = std::signbit(value);
  const double whole = std::round(static_cast<double>(value));
  if (!std::isfinite(value) ||
      std::fabs(whole) >= (negative ? kTooWideForThePlaces / 10 : kTooWideForThePlaces)) {
    finding(notices_[percent_form], byte,
            "the " + std::string(name) + " does not fit its seven places: the listing shows %",
            number_words(value));
  } else if (whole != static_cast<double>(value)) [[unlikely]] {
    finding(notices_[rounded], byte,
            "the " + std::string(name) + " " + number_words(value) +
                " is not whole: the listing shows it rounded to " + (negative ? "-" : ""),
            std::to_string(static_cast<long long>(std::fabs(whole))));
  }
}

void IndexFindings::record_cut(const RecordShape& shape) {
  if (shape.irregularity == Irregularity::none) return;
  finding(irregular_[static_cast<std::size_t>(shape.irregularity)], shape.first_byte,
          irregularity_words(shape.irregularity));
}

void IndexFindings::record_read(const IndexRecord& record, const RecordShape& shape) {
  const std::uint64_t byte = shape.first_byte;
  record_cut(shape);
  for (int field = 3; field < 7; ++field)
    if ((shape.numberless_fields >> field & 1) != 0)
      finding(notices_[no_number], byte, kNumberFields[field - 3],
              " holds no number and is read as 0");
  number(byte, "length", record.length);
  number(byte, "date", record.date);
  if (record.file_name.size() >= static_cast<std::size_t>(kTypeLetterColumn))
    finding(notices_[wide_name], byte, "the file name is ",
            std::to_string(record.file_name.size()) +
                " bytes, wider than its column: the entry takes two lines");
}

void IndexFindings::flush() {
  if (!pending_.empty()) output_(pending_);
  pending_.clear();
}

std::uint64_t IndexFindings::finish(std::uint64_t records, std::uint64_t headings,
                                    const std::optional<RunError>& fault) {
  std::uint64_t found = 0;
  auto listed = [&](const auto& counts, const auto& labels) {
    std::string list;
    for (std::size_t kind = 0; kind < counts.size(); ++kind) {
      if (counts[kind] == 0) continue;
      found += counts[kind];
      list += (list.empty() ? "" : ", ") + with_thousands(counts[kind]) + " " +
              std::string(counts[kind] == 1 || labels[kind].more.empty() ? labels[kind].one
                                                                         : labels[kind].more);
    }
    return list;
  };
  const std::uint64_t irregular = std::accumulate(irregular_.begin(), irregular_.end(), 0ULL);
  std::string kinds;
  if (irregular != 0)
    kinds = with_thousands(irregular) +
            (irregular == 1 ? " irregular record (" : " irregular records (") +
            listed(irregular_, kIrregularLabels) + ")";
  const std::string notices = listed(notices_, kNoticeLabels);
  if (!notices.empty()) kinds += (kinds.empty() ? "" : ", ") + notices;
  if (fault) pending_ += fault_finding(*fault) + "\n";
  pending_ += name() + ": " + with_thousands(records) + (records == 1 ? " record" : " records") +
              " read, " + with_thousands(headings) + (headings == 1 ? " heading" : " headings") +
              "; findings: " + (kinds.empty() ? "none" : kinds);
  pending_ += fault ? "; a conversion ends in error " + std::to_string(fault->number) + "\n"
                    : std::string("; the index converts to the end\n");
  flush();
  return found;
}

int check_index(FileSystem& files, Clock& clock, const FindingsOutput& output, BlockSizes sizes) {
  WithoutListing without_listing(files);
  ChannelSet channels(without_listing, sizes);
  ListingWriter writer(channels, kListingChannel, clock);
  RecordTally tally;
  IndexFindings findings(files, output);
  std::optional<RunError> fault;
  try {
    convert_index(channels, writer, tally, &findings);
  } catch (const RunError& error) {
    fault = error;
    channels.close_all_channels();
  }
  const std::uint64_t found = findings.finish(tally.records, tally.headings, fault);
  if (fault) return fault->number;
  return found != 0 ? kFindingsStatus : 0;
}

}  // namespace vornak
