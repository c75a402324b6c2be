// The entry: the arguments, start-up, the conversion, the end. Turns how the run ended into the
// exit status and the diagnostic on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "conversion/driver.h"
#include "conversion/index_check.h"
#include "conversion/listing_writer.h"
#include "environment/channel_set.h"
#include "environment/clock.h"
#include "environment/diagnostic.h"
#include "environment/end_signals.h"
#include "environment/posix_file_system.h"
#include "environment/write_all.h"
#include "frame.h"

namespace {

constexpr int kBadArgumentStatus = 2;
constexpr int kWriteFailedStatus = 1;

// The options, one line each in --help; an option is added here and in answer_arguments.
constexpr std::string_view kUsage =
    "Usage: vornak-convert [OPTION]...\n"
    "Convert the archive index VORNAK.IDX in the current directory into the\n"
    "directory listing VORNAK.LST beside it.\n"
    "\n"
    "      --check    read the index and tell where it is damaged, writing nothing\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "      --         end the options (the program takes no other argument)\n"
    "\n"
    "The program shows a banner and waits for a key: any key starts the\n"
    "conversion; Ctrl-C there ends the program before any file is opened, and\n"
    "during the conversion stops it with the listing so far in the file. An\n"
    "existing VORNAK.LST is replaced. Either name may be in any case\n"
    "(vornak.idx); a listing found under one other case is replaced in place,\n"
    "and none is written when two or more are found.\n"
    "When SOURCE_DATE_EPOCH is set, its time (in UTC) dates the listing's title.\n"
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
    "standard error; 1 when the program could not start or could not write\n"
    "this text; 2 for a bad argument.\n"
    "\n"
    "The manual: man vornak-convert\n";

constexpr std::string_view kVersionNotice =
    "This program is in the public domain: copy, change and share it freely.\n"
    "It comes with no warranty of any kind.\n";

// Each of `pieces` in turn, with nothing allocated: an answer must not need the memory a tight
// limit of the address space may not give.
int write_pieces(int fd, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces)
    if (int fault = vornak::write_all(fd, piece)) return fault;
  return 0;
}

// An answer on standard output that could not be written is a failure, not a silent success.
int answer(std::initializer_list<std::string_view> pieces) {
  int fault = write_pieces(STDOUT_FILENO, pieces);
  if (fault == 0 && ::close(STDOUT_FILENO) != 0 && errno != EINTR) fault = errno;
  if (fault == 0) return 0;
  write_pieces(STDERR_FILENO,
               {vornak::kProgramName, ": standard output: ", std::strerror(fault), "\n"});
  return kWriteFailedStatus;
}

// The whole command line but a lone --check (a way of running, handled before it). The program
// takes no operands: --help and --version answer a question (the first one given decides), "--"
// ends the options, anything else is a mistake. Nothing is drawn and no file is touched. The
// status to end with, or none to run.
std::optional<int> answer_arguments(int argc, char** argv) {
  std::string_view question;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") {
      if (i + 1 == argc) break;
      argument = argv[++i];  // the first operand, even one that reads "--help"
    } else if (argument == "--help" || argument == "--version") {
      if (question.empty()) question = argument;
      continue;
    }
    write_pieces(STDERR_FILENO,
                 {vornak::kProgramName, ": unexpected argument '", argument, "'\nTry '",
                  vornak::kProgramName, " --help' for more information.\n"});
    return kBadArgumentStatus;
  }
  if (question == "--help") return answer({kUsage});
  if (question == "--version")
    return answer({vornak::kProgramName, " ", VORNAK_VERSION, "\n", kVersionNotice});
  return std::nullopt;
}

// A closed standard descriptor would be taken by the next file opened, and the screen or the
// diagnostic would land in it: each one closed is opened on the null device instead. An opening
// takes the lowest free descriptor, and the ones below have been seen to already: it is this one.
void keep_standard_descriptors_open() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) vornak::note_screen_fault(EBADF);
    ::open("/dev/null", O_RDWR);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vornak;
  // A lone --check is a way of running, with no end signals of its own to catch.
  const bool check = argc == 2 && std::string_view(argv[1]) == "--check";
  const std::optional<int> answered = check ? std::nullopt : answer_arguments(argc, argv);
  if (answered) return *answered;
  keep_standard_descriptors_open();
  if (!check) install_end_signal_handlers();
  // The memory the run needs cannot be had, so neither can the screen's: the refusal goes out as
  // a plain line on standard output (where the screen would be; not for the check, whose output
  // is its findings) and on standard error, with nothing allocated.
  auto refuse = [check] {
    if (!check) write_pieces(STDOUT_FILENO, {kTooBigMessage, "\n"});
    write_pieces(STDERR_FILENO, {kProgramName, ": ", kTooBigMessage, "\n"});
    return kRefusedStatus;
  };
  if (!pass_start_up_checks()) return refuse();
  PosixFileSystem files;
  if (check) {
    // The check alone: no screen, no key, no listing; the findings on standard output.
    SystemClock clock;
    return check_index(files, clock, [](std::string_view text) { write_all(STDOUT_FILENO, text); });
  }

  // The terminal's adapter takes less than the check found room for a moment ago; were it gone,
  // the run is refused as at the check, before anything is drawn or opened.
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = open_process_terminal();
  } catch (const std::bad_alloc&) {
    return refuse();
  }
  Console console(*terminal);
  ChannelSet channels(files);
  std::optional<RunError> ended_by;
  // Two references: small enough for std::function to hold without allocating.
  int status = run_to_the_end(
      console, channels,
      [&console, &channels] {
        SystemClock clock(source_date_epoch(std::getenv("SOURCE_DATE_EPOCH")));
        ListingWriter writer(channels, kListingChannel, clock, VORNAK_TITLE_HOST_NAME);
        run_conversion(console, channels, writer);
      },
      &ended_by);
  // What the screen could not show, and the error that ended the run, on standard error. Their
  // words take memory: with none left, they are left out, and the screen's report stands alone.
  if (int fault = console.screen_fault()) note_screen_fault(fault);
  try {
    write_diagnostics(ended_by ? &*ended_by : nullptr);
  } catch (const std::bad_alloc&) {
  }
  end_run_if_signalled();  // one that came as the run ended still ends the process
  return status;
}
