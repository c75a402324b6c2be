// The line on standard error after a report: for each fault the file, the reason and, for the
// index's own faults, the line and byte; the screen's report stays as it was. Also the names
// matched without regard to case, the screen's own faults, and signals that the caller ignores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "conversion/driver.h"
#include "e2e/program_runner.h"
#include "e2e/robustness_support.h"
#include "support/shell.h"

namespace vornak::testing {
namespace {

namespace fs = std::filesystem;

// The plain screen up to the report: the banner, then the conversion's first line.
std::string screen_before_report() {
  return std::string(29, ' ') + "Q U O R V A N T E\n" + "VORNAK.IDX Conversion Utility\n" +
         kCreditLine +
         "\n\n"
         "This program will as quickly as possible translate your vornak.idx\n"
         "file into a readable, well-outlined BBS style directory listing.\n"
         "Due to the immensity of the VORNAK.IDX file, this process can take\n"
         "many minutes, especially on XT type machines, and even more so for\n"
         "floppy disk users.\n"
         "VORNAK.IDX must be in the current directory.\n"
         "-Press a key to begin conversion-\n"
         "Conversion in process...this may take a few minutes\n";
}

constexpr const char* kRecord = "A,X,F1,0,1,8,1,d1\r\n";  // 19 bytes

struct FaultCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> prepare;
  int status;
  const char* report;  // as the screen shows it
  std::string diagnostic;
};
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

void index_of(const ScratchDirectory& dir, const std::string& bytes) {
  write_file(dir / "VORNAK.IDX", bytes);
}

class DiagnosticTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DiagnosticTest, NamesTheFileTheReasonAndWhereAfterTheSameReport) {
  const FaultCase& c = GetParam();
  ScratchDirectory dir;
  c.prepare(dir);
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, c.status);
  EXPECT_EQ(run.screen, screen_before_report() + "\n" + c.report + "\n");
  EXPECT_EQ(read_file(dir / "screen.err"), std::string("vornak-convert: ") + c.diagnostic + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Diagnostics, DiagnosticTest,
    ::testing::Values(
        FaultCase{"MissingIndex", [](const ScratchDirectory&) {}, 53, "Error 53  at pgm-ctr: 185",
                  "VORNAK.IDX: No such file or directory (error 53 at 185)"},
        FaultCase{"IndexIsADirectory",
                  [](const ScratchDirectory& dir) { fs::create_directory(dir / "VORNAK.IDX"); }, 75,
                  "Error 75  at pgm-ctr: 185", "VORNAK.IDX: Is a directory (error 75 at 185)"},
        FaultCase{"ListingIsADirectory",
                  [](const ScratchDirectory& dir) {
                    index_of(dir, kRecord);
                    fs::create_directory(dir / "VORNAK.LST");
                  },
                  75, "Error 75  at pgm-ctr: 190", "VORNAK.LST: Is a directory (error 75 at 190)"},
        // The listing's name leads into a directory that is not there.
        FaultCase{"ListingIntoAMissingDirectory",
                  [](const ScratchDirectory& dir) {
                    index_of(dir, kRecord);
                    fs::create_symlink("nodir/VORNAK.LST", dir / "VORNAK.LST");
                  },
                  76, "Error 76  at pgm-ctr: 190",
                  "VORNAK.LST: a directory of its path does not exist (error 76 at 190)"},
        FaultCase{"DiskFull",
                  [](const ScratchDirectory& dir) {
                    index_of(dir, kRecord);
                    fs::create_symlink("/dev/full", dir / "VORNAK.LST");
                  },
                  61, "Error 61  at pgm-ctr: 200",
                  "VORNAK.LST: No space left on device (error 61 at 200)"},
        FaultCase{"TwoIndexesInOtherCases",
                  [](const ScratchDirectory& dir) {
                    write_file(dir / "vornak.idx", kRecord);
                    write_file(dir / "Vornak.Idx", kRecord);
                  },
                  53, "Error 53  at pgm-ctr: 185",
                  "VORNAK.IDX: not found, and 2 files match it without regard to case: "
                  "Vornak.Idx and vornak.idx (error 53 at 185)"},
        // The opening quote of the second record's description is its byte 16.
        FaultCase{"QuotedTextNeverClosed",
                  [](const ScratchDirectory& dir) {
                    index_of(dir, std::string(kRecord) + "A,X,F2,0,1,8,1,\"no end\r\n");
                  },
                  62, "Error 62  at pgm-ctr: 220",
                  "VORNAK.IDX: line 2 (byte 35): the record ends inside a quoted text (error 62 "
                  "at 220)"},
        FaultCase{"LinesEndedByCrAlone",
                  [](const ScratchDirectory& dir) {
                    index_of(dir, "A,X,F1,0,1,8,1,d1\rA,X,F2,0,1,8,1,d2\rA,X,\"F3");
                  },
                  62, "Error 62  at pgm-ctr: 220",
                  "VORNAK.IDX: line 3 (byte 41): the record ends inside a quoted text (error 62 "
                  "at 220)"},
        FaultCase{"LastLineWithoutItsLineEnd",
                  [](const ScratchDirectory& dir) {
                    index_of(dir, std::string(kRecord) + "A,X,F2,0,1,8,1,d2");
                  },
                  62, "Error 62  at pgm-ctr: 220",
                  "VORNAK.IDX: line 2 (byte 35): the record ends before the comma or line end of "
                  "a text (error 62 at 220)"},
        FaultCase{"BlankLineAtTheEnd",
                  [](const ScratchDirectory& dir) { index_of(dir, std::string(kRecord) + "\r\n"); },
                  62, "Error 62  at pgm-ctr: 220",
                  "VORNAK.IDX: at the end of the index, after line 2: the index ends where a "
                  "field should begin; the likely cause: the records stop lining up at line 2 "
                  "(byte 20), fewer than eight fields on the line (error 62 at 220)"},
        FaultCase{"NumberTooLarge",
                  [](const ScratchDirectory& dir) {
                    index_of(dir, "A,X,F1,0,1,8,1,d1\nB,Y,F2,1E39,1,8,1,d2\n");
                  },
                  6, "Error 6  at pgm-ctr: 230",
                  "VORNAK.IDX: line 2 (byte 26): 1E39 is too large for a single-precision "
                  "number (error 6 at 230)"},
        // Of two numbers too large in a record, the first is the one named.
        FaultCase{"NumberTooLargeTwiceInARecord",
                  [](const ScratchDirectory& dir) { index_of(dir, "B,Y,F2,1E39,-4e40,8,1,d2\n"); },
                  6, "Error 6  at pgm-ctr: 230",
                  "VORNAK.IDX: line 1 (byte 8): 1E39 is too large for a single-precision "
                  "number (error 6 at 230)"},
        // The number's place is the same whatever ended it: blanks, the data's end, or a field
        // that fills the buffer (its text shown whole).
        FaultCase{"NumberTooLargeBeforeBlanks",
                  [](const ScratchDirectory& dir) { index_of(dir, "B,Y,F2,1E39  ,1,8,1,d2\n"); }, 6,
                  "Error 6  at pgm-ctr: 230",
                  "VORNAK.IDX: line 1 (byte 8): 1E39 is too large for a single-precision "
                  "number (error 6 at 230)"},
        FaultCase{"NumberTooLargeAtTheDataEnd",
                  [](const ScratchDirectory& dir) { index_of(dir, "A,X,F1,0,1,8,1E39"); }, 6,
                  "Error 6  at pgm-ctr: 220",
                  "VORNAK.IDX: line 1 (byte 14): 1E39 is too large for a single-precision "
                  "number (error 6 at 220)"},
        FaultCase{"NumberTooLargeFillingItsField",
                  [](const ScratchDirectory& dir) {
                    index_of(dir, "A,X,F1,0,1E39" + std::string(251, 'x') + ",8,1,d\n");
                  },
                  6, "Error 6  at pgm-ctr: 230",
                  "VORNAK.IDX: line 1 (byte 10): 1E39" + std::string(251, 'x') +
                      " is too large for a single-precision number (error 6 at 230)"},
        // The number's fault is pending when the data ends: the report, and the line, are its.
        FaultCase{"NumberTooLargeThenTheEnd",
                  [](const ScratchDirectory& dir) { index_of(dir, "B,Y,F2,-4e40,1,8,1,\"d"); }, 6,
                  "Error 6  at pgm-ctr: 220",
                  "VORNAK.IDX: line 1 (byte 8): -4e40 is too large for a single-precision "
                  "number (error 6 at 220)"},
        FaultCase{"LowerCaseIndexNamedAsFound",
                  [](const ScratchDirectory& dir) { write_file(dir / "vornak.idx", "A,\"X"); }, 62,
                  "Error 62  at pgm-ctr: 220",
                  "vornak.idx: line 1 (byte 3): the record ends inside a quoted text (error 62 "
                  "at 220)"}),
    [](const auto& test) { return std::string(test.param.name); });

// A fault far into a large index: the line and byte are counted over blocks of the file.
TEST(DiagnosticPlaceTest, AFaultPastManyBlocksIsPlacedExactly) {
  ScratchDirectory dir;
  std::string index = made_up_index(12000);  // several of the reader's blocks
  const std::size_t quote = index.size() + 4;
  index += "A,X,\"never closed";
  write_file(dir / "VORNAK.IDX", index);
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 62);
  EXPECT_EQ(read_file(dir / "screen.err"),
            "vornak-convert: VORNAK.IDX: line 12001 (byte " + std::to_string(quote + 1) +
                "): the record ends inside a quoted text (error 62 at 220)\n");
}

// A pipe in the index's place cannot be read again to count lines: only the byte is given.
TEST(DiagnosticPlaceTest, AnIndexThatCannotBeReadAgainGetsTheByteOnly) {
  ScratchDirectory dir;
  ASSERT_EQ(mkfifo((dir / "VORNAK.IDX").c_str(), 0600), 0);
  RunResult run = run_program_in(dir, "{ printf 'A,X,F1,0,1,8,1,\"d' > VORNAK.IDX & } &&");
  EXPECT_EQ(run.exit_status, 62);
  EXPECT_EQ(read_file(dir / "screen.err"),
            "vornak-convert: VORNAK.IDX: byte 16: the record ends inside a quoted text (error 62 "
            "at 220)\n");
}

// A listing name that leads to the index, through either kind of link, is refused before
// anything is emptied: the index keeps its bytes and its modification time.
TEST(ListingIsTheIndexTest, RefusedWithTheIndexUntouched) {
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    ScratchDirectory dir;
    const std::string index = made_up_index(2000);
    write_file(dir / "VORNAK.IDX", index);
    const auto modified = fs::last_write_time(dir / "VORNAK.IDX");
    if (hard)
      fs::create_hard_link(dir / "VORNAK.IDX", dir / "VORNAK.LST");
    else
      fs::create_symlink("VORNAK.IDX", dir / "VORNAK.LST");
    RunResult run = run_program_in(dir);
    EXPECT_EQ(run.exit_status, 75);
    EXPECT_EQ(run.screen, screen_before_report() + "\nError 75  at pgm-ctr: 190\n");
    EXPECT_EQ(read_file(dir / "screen.err"),
              "vornak-convert: VORNAK.LST: is the index itself (error 75 at 190)\n");
    EXPECT_TRUE(read_file(dir / "VORNAK.IDX") == index);
    EXPECT_EQ(fs::last_write_time(dir / "VORNAK.IDX"), modified);
  }
}

// ---- Names as an old disk had them ----

TEST(CaseVariantTest, ALowerCaseIndexIsTakenAndTheListingWrittenInCapitals) {
  ScratchDirectory exact, lower;
  write_file(exact / "VORNAK.IDX", made_up_index(50));
  write_file(lower / "vornak.idx", made_up_index(50));
  RunResult expected = run_program_in(exact);
  RunResult run = run_program_in(lower);
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_TRUE(run.listing.has_value());
  EXPECT_EQ(after_title(*run.listing), after_title(*expected.listing));
  EXPECT_EQ(read_file(lower / "screen.err"), "");
}

TEST(CaseVariantTest, TheOneListingInAnotherCaseIsReplacedInPlace) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", kRecord);
  write_file(dir / "vornak.lst", "an older listing");
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(fs::exists(dir / "VORNAK.LST"));
  EXPECT_NE(read_file(dir / "vornak.lst").find("F1"), std::string::npos);
}

// Which of the two is the listing cannot be told: neither is replaced, and no third is made.
TEST(CaseVariantTest, WithTwoListingsInOtherCasesNoneIsWritten) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", kRecord);
  write_file(dir / "vornak.lst", "one");
  write_file(dir / "Vornak.Lst", "two");
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 51);
  EXPECT_EQ(run.screen, screen_before_report() + "\nError 51  at pgm-ctr: 190\n");
  EXPECT_EQ(read_file(dir / "screen.err"),
            "vornak-convert: VORNAK.LST: not written, since 2 files match it without regard to "
            "case: Vornak.Lst and vornak.lst (error 51 at 190)\n");
  EXPECT_FALSE(run.listing.has_value());
  EXPECT_EQ(read_file(dir / "vornak.lst"), "one");
  EXPECT_EQ(read_file(dir / "Vornak.Lst"), "two");
}

// A directory that may be searched but not listed hides an index in another case: the
// diagnostic says that it could not look, not only that VORNAK.IDX is missing.
TEST(CaseVariantTest, ADirectoryThatCannotBeListedIsNamedAsTheCause) {
  ScratchDirectory dir;
  write_file(dir / "vornak.idx", kRecord);
  ChildSetup setup;
  setup.dir = dir.path();
  if (geteuid() == 0) {  // root lists any directory: the run is another user's
    const char* setpriv = fs::exists("/usr/bin/setpriv") ? "/usr/bin/setpriv" : "/bin/setpriv";
    if (!fs::exists(setpriv)) GTEST_SKIP() << "setpriv is absent";
    setup.program = dir / "vornak-convert";
    fs::copy_file(VORNAK_BINARY, setup.program);
    ASSERT_EQ(chmod(setup.program.c_str(), 0755), 0);
    setup.wrapper = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  ASSERT_EQ(chmod(dir.path().c_str(), geteuid() == 0 ? 0733 : 0300), 0);
  ChildEnd end = ChildProcess(spawn_program(setup)).wait_for_end(60s);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_TRUE(end.ended);
  if (end.exited(126) || end.exited(127))
    GTEST_SKIP() << "the other user may not run the program from here";
  EXPECT_TRUE(end.exited(53)) << "status " << end.status;
  EXPECT_EQ(read_file(dir / "screen.err"),
            "vornak-convert: VORNAK.IDX: not found, and the directory cannot be listed to look for "
            "it in another case: Permission denied (error 53 at 185)\n");
}

// ---- The screen's own faults ----

struct ScreenFaultCase {
  const char* name;
  const char* redirection;
  const char* reason;
};
void PrintTo(const ScreenFaultCase& c, std::ostream* out) {
  *out << c.name;
}

class ScreenFaultTest : public ::testing::TestWithParam<ScreenFaultCase> {};

TEST_P(ScreenFaultTest, TheRunGoesOnAndOneLineSaysTheScreenWasNotShown) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", kRecord);
  std::string command = "cd " + shell_quoted(dir.path().string()) + " && " +
                        shell_quoted(VORNAK_BINARY) + " </dev/null " + GetParam().redirection +
                        " 2>screen.err";
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_NE(read_file(dir / "VORNAK.LST").find("F1"), std::string::npos);
  EXPECT_EQ(
      read_file(dir / "screen.err"),
      std::string("vornak-convert: the screen could not be shown: ") + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, ScreenFaultTest,
                         ::testing::Values(ScreenFaultCase{"Full", ">/dev/full",
                                                           "No space left on device"},
                                           ScreenFaultCase{"Closed", ">&-", "Bad file descriptor"}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Signals as the caller set them ----

// Started with the end signals ignored (as nohup and a shell's background jobs do), the program
// keeps them ignored: the run waiting on a pipe goes on to its end.
TEST(IgnoredSignalTest, SignalsIgnoredAtTheStartStayIgnored) {
  ScratchDirectory dir;
  ASSERT_EQ(mkfifo((dir / "VORNAK.IDX").c_str(), 0600), 0);
  ChildSetup setup;
  setup.dir = dir.path();
  setup.wrapper = {"/bin/sh", "-c", "trap '' HUP INT QUIT TERM; exec \"$0\""};
  ChildProcess child(spawn_program(setup));
  int fifo = open_fifo_for_writing(dir / "VORNAK.IDX", child.pid());
  ASSERT_GE(fifo, 0);
  ASSERT_TRUE(write_all(fifo, std::string(kRecord) + "A,X,F2"));
  ASSERT_TRUE(wait_until_starved(child.pid(), fifo));
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) kill(child.pid(), signal_number);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(write_all(fifo, ",0,1,8,1,d2\r\n"));
  close(fifo);
  ChildEnd end = child.wait_for_end(std::chrono::seconds(20));
  EXPECT_TRUE(end.exited(0)) << "status " << end.status;
  EXPECT_NE(read_file(dir / "VORNAK.LST").find("F2"), std::string::npos);
}

}  // namespace
}  // namespace vornak::testing
