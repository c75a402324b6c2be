#include "environment/diagnostic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "environment/write_all.h"

namespace vornak {

namespace {

constexpr const char kDefaultIndexName[] = "VORNAK.IDX";
constexpr std::size_t kRefusalsKept = 8;

struct Refusal {
  int err = 0;
  std::string file_name;
  std::string reason;
};

bool index_fault_noted = false;
std::uint64_t index_fault_byte = 0;
std::string index_fault_what;
std::string index_name;
int index_descriptor = -1;  // a copy of the index's, kept to the end of the run
std::vector<Refusal> refusals;
int screen_errno = 0;
// The index's data ended where a field should begin: the fault's place is the end, after
// `index_fault_byte - 1` bytes of data.
bool index_fault_at_end = false;
// The first irregular record's first byte and what it broke, and how many there were.
std::uint64_t irregular_count = 0;
std::uint64_t first_irregular_byte = 0;
std::string first_irregular_what;

// A number field's text, a file name from the directory: shown as they are, control bytes as '?'.
std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

std::string with_errno_words(int err) {
  return std::strerror(err);
}

// True when a refusal of the system may have become the error: at an opening, or at a creation.
bool refusal_became(int err, int number) {
  return error_for_errno(err) == number || error_for_creating(err) == number;
}

}  // namespace

void note_index_fault(std::uint64_t byte, std::string_view what) {
  if (index_fault_noted) return;
  index_fault_noted = true;
  index_fault_byte = byte;
  index_fault_what = printable(what);
}

void note_index_fault_at_end(std::uint64_t data_size, std::string_view what) {
  if (index_fault_noted) return;
  index_fault_noted = true;
  index_fault_at_end = true;
  index_fault_byte = data_size + 1;
  index_fault_what = printable(what);
}

void note_irregular_record(std::uint64_t byte, std::string_view what) {
  if (irregular_count++ == 0) {
    first_irregular_byte = byte;
    first_irregular_what = what;
  }
}

void note_index_file(std::string_view name, int descriptor) {
  index_name = name;
  if (index_descriptor >= 0) ::close(index_descriptor);
  index_descriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

void note_system_refusal(int err, std::string_view file_name, std::string_view reason) {
  if (refusals.size() == kRefusalsKept) return;
  refusals.push_back(Refusal{err, printable(file_name), std::string(reason)});
}

void note_screen_fault(int err) {
  if (screen_errno == 0) screen_errno = err;
}

void reset_diagnostics() {
  index_fault_noted = false;
  index_fault_byte = 0;
  index_fault_what.clear();
  index_name.clear();
  if (index_descriptor >= 0) ::close(index_descriptor);
  index_descriptor = -1;
  refusals.clear();
  screen_errno = 0;
  index_fault_at_end = false;
  irregular_count = 0;
  first_irregular_byte = 0;
  first_irregular_what.clear();
}

std::uint64_t line_of_byte(int fd, std::uint64_t byte) {
  if (byte == 0 || fd < 0) return 0;
  // Only a regular file can be read again; a pipe's bytes are gone.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) < byte - 1)
    return 0;
  // Line ends among the bytes before the one asked for; a CR there ends a line unless an LF
  // follows it (the byte asked for included). LFs are counted a block at a time, CRs found by
  // memchr: a gigabyte takes a fraction of a second.
  std::uint64_t line_ends = 0;
  const std::uint64_t before = byte - 1;
  std::uint64_t seen = 0;   // bytes read so far
  bool cr_waiting = false;  // the last byte read was a CR before the byte asked for
  bool reached = false;     // the byte asked for has been read
  char buffer[1 << 16];
  while (!reached) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, byte - seen));
    ssize_t got = ::pread(fd, buffer, want, static_cast<off_t>(seen));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const auto size = static_cast<std::size_t>(got);
    if (cr_waiting && buffer[0] != '\n') ++line_ends;
    cr_waiting = false;
    // The bytes of this block before the one asked for.
    std::size_t counted = static_cast<std::size_t>(std::min<std::uint64_t>(size, before - seen));
    line_ends += static_cast<std::uint64_t>(std::count(buffer, buffer + counted, '\n'));
    for (const char* cr = buffer;
         (cr = static_cast<const char*>(std::memchr(cr, '\r', buffer + counted - cr))) != nullptr;
         ++cr) {
      std::size_t next = static_cast<std::size_t>(cr - buffer) + 1;
      if (next == size)
        cr_waiting = true;
      else if (buffer[next] != '\n')
        ++line_ends;
    }
    seen += size;
    reached = counted < size;
  }
  if (seen < before) return 0;              // the file is shorter than it was
  if (!reached && cr_waiting) ++line_ends;  // a CR was the file's last byte
  return line_ends + 1;
}

bool may_read_again(const std::string& file_name) {
  struct stat info {};
  return ::stat(file_name.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

std::string_view error_meaning(int number) {
  const ErrorEntry* entry = find_error(number);
  return entry != nullptr ? entry->meaning : "an unexpected error";
}

namespace {

std::string noted_index_file() {
  return index_name.empty() ? kDefaultIndexName : index_name;
}

// "line N (byte M)", or "byte M" when the line cannot be counted.
std::string line_and_byte(std::uint64_t byte) {
  std::uint64_t line = line_of_byte(index_descriptor, byte);
  std::string at_byte = "byte " + std::to_string(byte);
  return line != 0 ? "line " + std::to_string(line) + " (" + at_byte + ")" : at_byte;
}

// The end of the index's `data_size` bytes: the end of the file, or an end mark before it.
std::string end_of_data(std::uint64_t data_size) {
  struct stat info {};
  const bool at_mark = ::fstat(index_descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                       static_cast<std::uint64_t>(info.st_size) > data_size;
  std::string place = at_mark ? "at the end mark (byte " + std::to_string(data_size + 1) + ")"
                              : std::string("at the end of the index");
  if (std::uint64_t line = data_size == 0 ? 0 : line_of_byte(index_descriptor, data_size))
    place += ", after line " + std::to_string(line);
  return place;
}

// What went wrong, without the program's name and the error's number.
std::string reason_for(const RunError& error) {
  std::string body;
  const ErrorEntry* entry = find_error(error.number);
  if (entry != nullptr && entry->index_fault && index_fault_noted) {
    std::string name = noted_index_file();
    body = printable(name) + ": ";
    if (index_fault_at_end)
      body += end_of_data(index_fault_byte - 1) + ": ";
    else if (index_fault_byte != 0)
      body += line_and_byte(index_fault_byte) + ": ";
    body += index_fault_what;
    // Fields that ran on from a damaged record are what leaves the data short.
    if (error.number == errors::index_ended && irregular_count != 0)
      body += "; the likely cause: the records stop lining up at " +
              line_and_byte(first_irregular_byte) + ", " + first_irregular_what;
  } else {
    for (const Refusal& refusal : refusals) {
      if (!refusal_became(refusal.err, error.number)) continue;
      body = refusal.file_name + ": " +
             (refusal.reason.empty() ? with_errno_words(refusal.err) : refusal.reason);
      break;
    }
    if (body.empty()) body = std::string(error_meaning(error.number));
  }
  return body;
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
  if (reason.find(": ") == std::string::npos)
    reason = printable(noted_index_file()) + ": " + reason;
  return reason + " (error " + std::to_string(error.number) + ": " +
         std::string(error_meaning(error.number)) + ")";
}

std::string irregular_records_line() {
  if (irregular_count == 0) return {};
  std::string name = noted_index_file();
  std::uint64_t line = line_of_byte(index_descriptor, first_irregular_byte);
  std::string line_text =
      line != 0 ? "line " + std::to_string(line) : "byte " + std::to_string(first_irregular_byte);
  std::string text = std::string(kProgramName) + ": " + printable(name) + ": " + line_text + ": " +
                     first_irregular_what;
  if (irregular_count > 1)
    text += "; " + with_thousands(irregular_count - 1) +
            (irregular_count == 2 ? " record after it does" : " records after it do") +
            " not line up either";
  return text + "\n";
}

std::string noted_index_name() {
  return printable(noted_index_file());
}

std::string with_thousands(std::uint64_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::string screen_fault_line() {
  if (screen_errno == 0) return {};
  return std::string(kProgramName) +
         ": the screen could not be shown: " + with_errno_words(screen_errno) + "\n";
}

void write_diagnostics(const RunError* error) {
  std::string text = screen_fault_line();
  if (error != nullptr)
    text += diagnostic_line(*error);
  else
    text += irregular_records_line();
  write_all(STDERR_FILENO, text, AfterWrite::end_if_signalled);  // nothing more to do if it fails
}

}  // namespace vornak
