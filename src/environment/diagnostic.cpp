#include "environment/diagnostic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "environment/input_channel.h"
#include "environment/line_ends.h"
#include "environment/write_all.h"

namespace vornak {

namespace {

constexpr std::size_t kRefusalsKept = 8;

struct Refusal {
  int err = 0;
  std::string file_name;
  std::string reason;
};

// The index's first fault: `byte` is 1-based, 0 when not known. `at_end`: the index's data ended
// where a field should begin, and the fault's place is the end, after `byte - 1` bytes of data.
struct IndexFault {
  std::uint64_t byte;
  bool at_end;
  std::string what;
};

// All that the run has noted; a fresh run starts from the defaults.
struct Noted {
  std::optional<IndexFault> index_fault;
  std::string index_name;
  int index_descriptor = -1;  // a copy of the index's, kept to the end of the run
  std::vector<Refusal> refusals;
  int screen_errno = 0;
  // The first irregular record's first byte and what it broke, and how many there were.
  std::uint64_t irregular_count = 0;
  std::uint64_t first_irregular_byte = 0;
  std::string first_irregular_what;
};
Noted noted;

// A number field's text, a file name from the directory: shown as they are, control bytes as '?'.
std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

}  // namespace

void note_index_fault(std::uint64_t byte, std::string_view what) {
  if (!noted.index_fault) noted.index_fault = IndexFault{byte, false, printable(what)};
}

void note_index_fault_at_end(std::uint64_t data_size, std::string_view what) {
  if (!noted.index_fault) noted.index_fault = IndexFault{data_size + 1, true, printable(what)};
}

void note_irregular_record(std::uint64_t byte, std::string_view what) {
  if (noted.irregular_count++ == 0) {
    noted.first_irregular_byte = byte;
    noted.first_irregular_what = what;
  }
}

void note_index_file(std::string_view name, int descriptor) {
  noted.index_name = name;
  if (noted.index_descriptor >= 0) ::close(noted.index_descriptor);
  noted.index_descriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

void note_system_refusal(int err, std::string_view file_name, std::string_view reason) {
  if (noted.refusals.size() == kRefusalsKept) return;
  noted.refusals.push_back(Refusal{err, printable(file_name), std::string(reason)});
}

void note_screen_fault(int err) {
  if (noted.screen_errno == 0) noted.screen_errno = err;
}

void reset_diagnostics() {
  if (noted.index_descriptor >= 0) ::close(noted.index_descriptor);
  noted = Noted{};
}

std::uint64_t line_of_byte(int fd, std::uint64_t byte) {
  // Only a regular file can be read again; a pipe's bytes are gone.
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  // Read by pread, which leaves the offset, shared with the run's own descriptor, where it is.
  std::uint64_t offset = 0;
  LineCounter lines([fd, &offset](char* into, std::size_t size) -> long {
    for (;;) {
      const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
      if (got > 0) offset += static_cast<std::uint64_t>(got);
      if (got >= 0 || errno != EINTR) return got;
    }
  });
  return lines.line_of(byte);
}

bool may_read_again(const std::string& file_name) {
  struct stat info {};
  return ::stat(file_name.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

namespace {

// The error number's meaning in words, for a report without a file to name.
std::string_view error_meaning(int number) {
  const ErrorEntry* entry = find_error(number);
  return entry != nullptr ? entry->meaning : "an unexpected error";
}

// "line N (byte M)", or "byte M" when the line cannot be counted; "line N" alone without
// `with_byte`.
std::string line_and_byte(std::uint64_t byte, bool with_byte = true) {
  std::uint64_t line = line_of_byte(noted.index_descriptor, byte);
  std::string at_byte = "byte " + std::to_string(byte);
  if (line == 0) return at_byte;
  return "line " + std::to_string(line) + (with_byte ? " (" + at_byte + ")" : "");
}

// The end of the index's `data_size` bytes: the end of the file, or an end mark before it.
std::string end_of_data(std::uint64_t data_size) {
  struct stat info {};
  const bool at_mark = ::fstat(noted.index_descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                       static_cast<std::uint64_t>(info.st_size) > data_size;
  std::string place = at_mark ? "at the end mark (byte " + std::to_string(data_size + 1) + ")"
                              : std::string("at the end of the index");
  if (std::uint64_t line = line_of_byte(noted.index_descriptor, data_size))
    place += ", after line " + std::to_string(line);
  return place;
}

// What went wrong, without the program's name and the error's number.
std::string reason_for(const RunError& error) {
  const ErrorEntry* entry = find_error(error.number);
  if (entry != nullptr && entry->index_fault && noted.index_fault) {
    const IndexFault& fault = *noted.index_fault;
    std::string body = noted_index_name() + ": ";
    if (fault.at_end)
      body += end_of_data(fault.byte - 1) + ": ";
    else if (fault.byte != 0)
      body += line_and_byte(fault.byte) + ": ";
    body += fault.what;
    // Fields that ran on from a damaged record are what leaves the data short.
    if (error.number == errors::index_ended && noted.irregular_count != 0)
      body += "; the likely cause: the records stop lining up at " +
              line_and_byte(noted.first_irregular_byte) + ", " + noted.first_irregular_what;
    return body;
  }
  // A refusal of the system that may have become the error: at an opening, or at a creation.
  for (const Refusal& refusal : noted.refusals)
    if (error_for_errno(refusal.err) == error.number ||
        error_for_creating(refusal.err) == error.number)
      return refusal.file_name + ": " +
             (refusal.reason.empty() ? std::strerror(refusal.err) : refusal.reason);
  return std::string(error_meaning(error.number));
}

// After a complete run with irregular records: the first one's line and kind and how many
// followed; otherwise nothing.
std::string irregular_records_line() {
  const std::uint64_t count = noted.irregular_count;
  if (count == 0) return {};
  std::string text = std::string(kProgramName) + ": " + noted_index_name() + ": " +
                     line_and_byte(noted.first_irregular_byte, false) + ": " +
                     noted.first_irregular_what;
  if (count > 1)
    text += "; " + with_thousands(count - 1) +
            (count == 2 ? " record after it does" : " records after it do") + " not line up either";
  return text + "\n";
}

}  // namespace

std::string diagnostic_line(const RunError& error) {
  return std::string(kProgramName) + ": " + reason_for(error) + " (error " +
         std::to_string(error.number) + " at " + std::to_string(static_cast<int>(error.location)) +
         ")\n";
}

std::string fault_finding(const RunError& error) {
  std::string reason = reason_for(error);
  // A fault without a file of its own is the index's.
  if (reason.find(": ") == std::string::npos) reason = noted_index_name() + ": " + reason;
  return reason + " (error " + std::to_string(error.number) + ": " +
         std::string(error_meaning(error.number)) + ")";
}

std::string noted_index_name() {
  return printable(noted.index_name.empty() ? kIndexName : noted.index_name);
}

std::string with_thousands(std::uint64_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::string screen_fault_line() {
  if (noted.screen_errno == 0) return {};
  return std::string(kProgramName) +
         ": the screen could not be shown: " + std::strerror(noted.screen_errno) + "\n";
}

void write_diagnostics(const RunError* error) {
  std::string text = screen_fault_line();
  text += error != nullptr ? diagnostic_line(*error) : irregular_records_line();
  write_all(STDERR_FILENO, text, AfterWrite::end_if_signalled);  // nothing more to do if it fails
}

}  // namespace vornak
