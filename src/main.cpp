// The entry: the arguments, start-up, the conversion, the end. Turns how the run ended into the
// exit status and the diagnostic on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "conversion/driver.h"
#include "conversion/index_check.h"
#include "conversion/listing_writer.h"
#include "environment/channel_set.h"
#include "environment/clock.h"
#include "environment/diagnostic.h"
#include "environment/end_signals.h"
#include "environment/error_report.h"
#include "environment/posix_file_system.h"
#include "environment/run_frame.h"
#include "environment/settings.h"

namespace {

constexpr int kBadArgumentStatus = 2;

constexpr std::string_view kUsage =
    "Usage: vornak-convert [--check | --help | --version]\n"
    "\n"
    "Converts the archive index VORNAK.IDX in the current directory into the\n"
    "directory listing VORNAK.LST beside it. The program shows a banner and waits\n"
    "for a key: any key starts the conversion; Ctrl-C there ends the program\n"
    "before any file is opened, and during the conversion stops it with the\n"
    "listing so far in the file. An existing VORNAK.LST is replaced. Either name\n"
    "may be in any case (vornak.idx); a listing found under another case is\n"
    "replaced in place.\n"
    "\n"
    "To run it unattended, give it the key on standard input and keep the screen\n"
    "in a file:\n"
    "  vornak-convert </dev/null >conversion.log\n"
    "\n"
    "--check reads VORNAK.IDX as a conversion would, but writes no listing, shows\n"
    "no screen and waits for no key: it tells on standard output where the records\n"
    "stop lining up and what else a listing would show amiss, one line each, and\n"
    "ends with 0 when nothing is found, 1 with findings, or the error's number\n"
    "when a conversion would end in an error.\n"
    "\n"
    "Exit status: 0 when the conversion is complete; after an error report, the\n"
    "error's number (such as 53, 62 or 75), with the file and the reason on\n"
    "standard error; 1 when the program could not start; 2 for a bad argument.\n"
    "\n"
    "The manual: man vornak-convert\n";

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// Besides --check alone, the program takes no arguments: --help and --version answer a
// question, anything else is a mistake. Nothing is drawn and no file is touched. The status to end
// with, or none to run.
std::optional<int> answer_arguments(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "--version") continue;
    write_all(STDERR_FILENO, std::string(vornak::kProgramName) + ": unexpected argument '" +
                                 std::string(argument) + "'\nTry '" + vornak::kProgramName +
                                 " --help' for more information.\n");
    return kBadArgumentStatus;
  }
  if (std::string_view(argv[1]) == "--help")
    write_all(STDOUT_FILENO, kUsage);
  else
    write_all(STDOUT_FILENO, std::string(vornak::kProgramName) + " " + VORNAK_VERSION + "\n");
  return 0;
}

// A closed standard descriptor would be taken by the next file opened, and the screen or the
// diagnostic would land in it: each one closed is opened on the null device instead.
void keep_standard_descriptors_open() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) vornak::note_screen_fault(EBADF);
    int null_device = ::open("/dev/null", O_RDWR);
    if (null_device >= 0 && null_device != fd) {
      dup2(null_device, fd);
      ::close(null_device);
    }
  }
}

// What the screen could not show, and the error that ended the run, on standard error.
void end_with_diagnostics(const vornak::Console& console, const vornak::RunError* error) {
  if (int fault = console.screen_fault()) vornak::note_screen_fault(fault);
  vornak::write_diagnostics(error);
}

// The check alone: no screen, no key, no listing; the findings on standard output.
int check_only() {
  vornak::PosixFileSystem files;
  vornak::SystemClock clock;
  return vornak::check_index(files, clock,
                             [](std::string_view text) { write_all(STDOUT_FILENO, text); });
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vornak;
  if (argc == 2 && std::string_view(argv[1]) == "--check") {
    keep_standard_descriptors_open();
    return check_only();
  }
  if (std::optional<int> status = answer_arguments(argc, argv)) return *status;
  keep_standard_descriptors_open();
  install_end_signal_handlers();
  [[maybe_unused]] const Settings settings = read_settings();  // read once; governs nothing here

  auto terminal = open_process_terminal();
  Console console(*terminal);
  if (!pass_start_up_checks(console)) {
    console.finish();
    end_with_diagnostics(console, nullptr);
    write_all(STDERR_FILENO, std::string(kProgramName) + ": " + kTooBigMessage + "\n");
    return kRefusedStatus;
  }

  PosixFileSystem files;
  SystemClock clock;
  ChannelSet channels(files);
  std::optional<RunError> ended_by;
  int status = run_to_the_end(
      console, channels,
      [&] {
        ListingWriter writer(channels, kListingChannel, clock, VORNAK_TITLE_HOST_NAME);
        run_conversion(console, channels, writer);
      },
      &ended_by);
  end_with_diagnostics(console, ended_by ? &*ended_by : nullptr);
  return status;
}
