// The built program under bad input and faults: an index another user may not read, terminating
// signals in the middle of a large index, a terminal that hangs up, huge and odd indexes, and a
// file system that fills up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "console/ansi_terminal.h"
#include "e2e/robustness_support.h"
#include "environment/output_channel.h"

namespace vornak::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgress = "Conversion in process...this may take a few minutes";
constexpr std::string_view kCompletion = "This conversion is complete--filename = vornak.lst";
constexpr std::string_view kKeyPrompt = "-Press a key to begin conversion-";

std::string screen_of(const fs::path& dir) {
  return read_file(dir / "screen.out");
}

// A write to a FIFO whose reader has died fails instead of ending the test program.
class IgnoredBrokenPipe {
 public:
  IgnoredBrokenPipe() { previous_ = signal(SIGPIPE, SIG_IGN); }
  ~IgnoredBrokenPipe() { signal(SIGPIPE, previous_); }

 private:
  sighandler_t previous_;
};

// ---- An index that the user may not read ----

struct PermissionCase {
  const char* name;
  mode_t index_mode;
  int status;
  friend void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }
};

class UnprivilegedUserTest : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(UnprivilegedUserTest, OnlyTheIndexModeDecides) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  const char* setpriv = fs::exists("/usr/bin/setpriv") ? "/usr/bin/setpriv" : "/bin/setpriv";
  if (!fs::exists(setpriv)) GTEST_SKIP() << "setpriv is absent";
  ScratchDirectory dir;
  fs::permissions(dir.path(), fs::perms::all);  // the other user may create the listing
  write_file(dir / "VORNAK.IDX", made_up_index(3));
  ASSERT_EQ(chmod((dir / "VORNAK.IDX").c_str(), GetParam().index_mode), 0);

  // A copy of the program that the other user may run, wherever the build tree lies.
  ChildSetup setup;
  setup.dir = dir.path();
  setup.program = dir / "vornak-convert";
  fs::copy_file(VORNAK_BINARY, setup.program);
  fs::permissions(setup.program, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  setup.wrapper = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  ChildEnd end = ChildProcess(spawn_program(setup)).wait_for_end(60s);
  ASSERT_TRUE(end.ended);
  if (end.exited(126) || end.exited(127))
    GTEST_SKIP() << "the other user may not run the program from here";
  EXPECT_TRUE(end.exited(GetParam().status)) << "status " << end.status;
  if (GetParam().status == 75) {
    EXPECT_NE(screen_of(dir.path()).find("Error 75  at pgm-ctr: 185"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "VORNAK.LST"));
  } else {
    EXPECT_TRUE(fs::exists(dir / "VORNAK.LST"));
  }
}

INSTANTIATE_TEST_SUITE_P(Robustness, UnprivilegedUserTest,
                         ::testing::Values(PermissionCase{"ReadableIndex", 0644, 0},
                                           PermissionCase{"UnreadableIndex", 0600, 75}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Terminating signals in the middle of the conversion ----

struct SignalCase {
  const char* name;
  int signal;
  bool on_terminal;
  friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }
};

class EndSignalTest : public ::testing::TestWithParam<SignalCase> {};

// The index is a FIFO: the program converts what it was fed and then sleeps in the middle of a
// record, with the last part of the listing still in its block, when the signal comes.
TEST_P(EndSignalTest, ListingHoldsEverythingConvertedAndTheSignalEndsTheProcess) {
  const SignalCase& param = GetParam();
  constexpr long kRecords = 60000, kFed = 45000;
  const std::string fed_records = made_up_index(kFed);
  const std::string cut_record = made_up_record(kFed);
  ScratchDirectory whole, part;
  write_file(whole / "VORNAK.IDX", made_up_index(kRecords));
  write_file(part / "VORNAK.IDX", fed_records);
  RunResult complete = run_program_in(whole);
  RunResult so_far = run_program_in(part);
  ASSERT_EQ(complete.exit_status, 0);
  ASSERT_EQ(so_far.exit_status, 0);
  ASSERT_GT(so_far.listing->size(), 2 * OutputChannel::kDefaultBlock);

  IgnoredBrokenPipe ignored;
  ScratchDirectory dir;
  ASSERT_EQ(mkfifo((dir / "VORNAK.IDX").c_str(), 0600), 0);
  PseudoTerminal pty;
  ChildSetup setup;
  setup.dir = dir.path();
  if (param.on_terminal) {
    ASSERT_TRUE(pty.ready());
    setup.input = setup.output = pty.slave;
    setup.new_session = setup.controlling_terminal = true;
    setup.environment = {"TERM=xterm"};
  }
  ChildProcess child(spawn_program(setup));
  const pid_t pid = child.pid();
  if (param.on_terminal) {
    ASSERT_TRUE(pty.wait_for_text(std::string(kKeyPrompt))) << pty.shown;
    ASSERT_EQ(write(pty.master, "k", 1), 1);
  }
  int fifo = open_fifo_for_writing(dir / "VORNAK.IDX", pid);
  ASSERT_GE(fifo, 0);
  ASSERT_TRUE(write_all(fifo, fed_records + cut_record.substr(0, cut_record.size() / 2)));
  ASSERT_TRUE(wait_until_starved(pid, fifo, [&] { pty.drain(); }));
  if (param.on_terminal) {
    EXPECT_FALSE(pty.modes_have(ICANON)) << "not in raw mode while running";
  }
  std::size_t shown_before = pty.shown.size();

  kill(pid, param.signal);
  ChildEnd end = child.wait_for_end(20s, [&] { pty.drain(); });
  pty.drain();
  close(fifo);

  EXPECT_TRUE(end.killed_by(param.signal)) << "status " << end.status;
  std::string listing = read_file(dir / "VORNAK.LST");
  EXPECT_EQ(after_title(listing), after_title(*so_far.listing));
  EXPECT_TRUE(after_title(*complete.listing).starts_with(after_title(listing)));
  if (param.on_terminal) {
    EXPECT_TRUE(pty.modes_have(ICANON | ECHO)) << "the terminal's modes were not given back";
    EXPECT_NE(pty.shown.find(AnsiTerminal::kRestoreBytes, shown_before), std::string::npos)
        << "the cursor and colours were not given back";
  } else {
    std::string screen = screen_of(dir.path());
    EXPECT_NE(screen.find(kProgress), std::string::npos) << screen;
    EXPECT_EQ(screen.find(kCompletion), std::string::npos) << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Robustness, EndSignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, false},
                                           SignalCase{"Terminate", SIGTERM, false},
                                           SignalCase{"HangUp", SIGHUP, false},
                                           SignalCase{"CpuTimeLimit", SIGXCPU, false},
                                           SignalCase{"InterruptOnATerminal", SIGINT, true},
                                           SignalCase{"TerminateOnATerminal", SIGTERM, true},
                                           SignalCase{"HangUpOnATerminal", SIGHUP, true},
                                           SignalCase{"CpuTimeLimitOnATerminal", SIGXCPU, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The listing on a pipe whose reader takes its bytes slowly, and a terminating signal at some
// moment of the run: the reader gets a prefix of the listing, never a byte twice, whether the
// signal comes while a write into the pipe waits or between two of them.
TEST(EndSignalOnAPipeTest, ReaderGetsAPrefixOfTheListingAndNoByteTwice) {
  const std::optional<std::string> complete = complete_listing_of(made_up_index(60000));
  ASSERT_TRUE(complete.has_value());
  const std::string& expected = *complete;

  IgnoredBrokenPipe ignored;
  for (int delay_ms : {3, 20, 60}) {
    SCOPED_TRACE(delay_ms);
    ScratchDirectory dir;
    write_file(dir / "VORNAK.IDX", made_up_index(60000));
    ASSERT_EQ(mkfifo((dir / "VORNAK.LST").c_str(), 0600), 0);
    ChildSetup setup;
    setup.dir = dir.path();
    ChildProcess child(spawn_program(setup));
    int listing = open((dir / "VORNAK.LST").c_str(), O_RDONLY);
    ASSERT_GE(listing, 0);
    std::string got;
    char buffer[4096];
    auto started = SteadyClock::now();
    bool signalled = false;
    for (;;) {
      if (!signalled && SteadyClock::now() - started > std::chrono::milliseconds(delay_ms)) {
        kill(child.pid(), SIGTERM);
        signalled = true;
      }
      ssize_t n = read(listing, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(200us);  // a slow reader: the pipe is mostly full
    }
    close(listing);
    ChildEnd end = child.wait_for_end(20s);
    EXPECT_TRUE(end.killed_by(SIGTERM) || end.exited(0)) << "status " << end.status;
    EXPECT_TRUE(expected.starts_with(after_title(got))) << got.size() << " bytes";
  }
}

// The listing on a FIFO whose reader stops reading (a pager on its last screen, a reader stopped
// by the shell) and never reads again while the program runs: every end signal still ends the
// program, by that signal, and what the reader finds in the FIFO afterwards is a prefix of the
// listing.
class EndSignalWithAStoppedReaderTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndSignalWithAStoppedReaderTest, TheSignalEndsTheProgramAndTheReaderHasAPrefix) {
  const std::optional<std::string> complete = complete_listing_of(made_up_index(60000));
  ASSERT_TRUE(complete.has_value());
  const std::string& expected = *complete;

  IgnoredBrokenPipe ignored;
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", made_up_index(60000));
  ASSERT_EQ(mkfifo((dir / "VORNAK.LST").c_str(), 0600), 0);
  ChildSetup setup;
  setup.dir = dir.path();
  ChildProcess child(spawn_program(setup));
  int listing = open((dir / "VORNAK.LST").c_str(), O_RDONLY);
  ASSERT_GE(listing, 0);
  std::string got(100000, '\0');
  ASSERT_TRUE(read(listing, got.data(), got.size()) > 0);
  got.resize(got.find('\0') == std::string::npos ? got.size() : got.find('\0'));
  // The reader stops; the program fills the FIFO and waits in its write.
  int asleep = 0;
  for (int look = 0; look < 2000 && asleep < 5; ++look) {
    asleep = process_state(child.pid()) == 'S' ? asleep + 1 : 0;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(asleep, 5) << "the program never waited on the FIFO";

  kill(child.pid(), GetParam().signal);
  ChildEnd end = child.wait_for_end(10s);
  EXPECT_TRUE(end.killed_by(GetParam().signal)) << "status " << end.status;
  char buffer[65536];
  for (ssize_t n; (n = read(listing, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  close(listing);
  EXPECT_GT(got.size(), 100000u);
  EXPECT_TRUE(expected.starts_with(after_title(got))) << got.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Robustness, EndSignalWithAStoppedReaderTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, false},
                                           SignalCase{"Terminate", SIGTERM, false},
                                           SignalCase{"HangUp", SIGHUP, false},
                                           SignalCase{"Quit", SIGQUIT, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// A FIFO in the index's or the listing's place with no one at its other end: the program waits
// in its opening, and an end signal ends it there, by that signal.
TEST(EndSignalWhileOpeningTest, AFifoWithNoOneAtTheOtherEndDoesNotHoldTheEnd) {
  for (const char* fifo : {"VORNAK.IDX", "VORNAK.LST"}) {
    SCOPED_TRACE(fifo);
    ScratchDirectory dir;
    if (std::string(fifo) != "VORNAK.IDX") write_file(dir / "VORNAK.IDX", made_up_index(10));
    ASSERT_EQ(mkfifo((dir / fifo).c_str(), 0600), 0);
    ChildSetup setup;
    setup.dir = dir.path();
    ChildProcess child(spawn_program(setup));
    int asleep = 0;
    for (int look = 0; look < 2000 && asleep < 5; ++look) {
      asleep = process_state(child.pid()) == 'S' ? asleep + 1 : 0;
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(asleep, 5) << "the program never waited on the FIFO";
    kill(child.pid(), SIGTERM);
    ChildEnd end = child.wait_for_end(10s);
    EXPECT_TRUE(end.killed_by(SIGTERM)) << "status " << end.status;
    // Ended by the signal, not by an error of the interrupted opening.
    EXPECT_EQ(screen_of(dir.path()).find("Error"), std::string::npos) << screen_of(dir.path());
    EXPECT_EQ(read_file(dir / "screen.err"), "");
  }
}

// ---- The terminal hangs up while the program waits for the key ----

struct HangUpCase {
  const char* name;
  bool controlling_terminal;
  friend void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }
};

class TerminalHangUpTest : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(TerminalHangUpTest, EndsAtOnceWithoutSpinning) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", made_up_index(50));
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ready());
  ChildSetup setup;
  setup.dir = dir.path();
  setup.input = setup.output = pty.slave;
  setup.new_session = true;
  setup.controlling_terminal = GetParam().controlling_terminal;
  setup.environment = {"TERM=xterm"};
  ChildProcess child(spawn_program(setup));
  ASSERT_TRUE(pty.wait_for_text(std::string(kKeyPrompt))) << pty.shown;
  std::this_thread::sleep_for(50ms);  // into the wait for the key
  pty.close_master();

  ChildEnd end = child.wait_for_end(5s);
  ASSERT_TRUE(end.ended) << "still running 5 s after the hang-up";
  EXPECT_LT(end.cpu_seconds(), 1.0);
  if (GetParam().controlling_terminal) {
    // The session's terminal is gone: the hang-up signal ends the run.
    EXPECT_TRUE(end.killed_by(SIGHUP)) << "status " << end.status;
  } else {
    // Only the key's input has ended: that counts as a key, and the conversion runs.
    EXPECT_TRUE(end.exited(0)) << "status " << end.status;
    EXPECT_TRUE(fs::exists(dir / "VORNAK.LST"));
  }
}

INSTANTIATE_TEST_SUITE_P(Robustness, TerminalHangUpTest,
                         ::testing::Values(HangUpCase{"ControllingTerminal", true},
                                           HangUpCase{"TerminalAsPlainDescriptors", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Huge and odd indexes ----

TEST(LargeIndexTest, TenMegabytesWithoutOneSeparator) {
  // With nothing but 'x', every field fills the 255-byte buffer and ends there: a record is
  // 8 * 255 bytes, all in one directory, every number 0.
  constexpr std::size_t kField = 255, kRecords = 5140;
  const std::string field(kField, 'x');
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", std::string(8 * kField * kRecords, 'x'));
  RunResult run = run_program_in(dir);
  ASSERT_EQ(run.exit_status, 0) << run.screen;

  std::string body = "\r\nNOTE: Type B is Binary; Type A is ASCII\r\n\r\nDirectory " + field +
                     field + "\r\n Filename   Type Length   Date    Description\r\n" +
                     std::string(46, '=') + "\r\n";
  const std::string entry = field + "\r\n" + std::string(14, ' ') + "A       0       0  " +
                            std::string(kField - 1, 'x') + "\r\n";
  for (std::size_t i = 0; i < kRecords; ++i) body += entry;
  ASSERT_TRUE(run.listing.has_value());
  std::string listing = after_title(*run.listing);
  auto differs = std::mismatch(listing.begin(), listing.end(), body.begin(), body.end());
  EXPECT_TRUE(listing == body) << "the listing differs from byte "
                               << (differs.first - listing.begin()) << " on; its size is "
                               << listing.size() << ", not " << body.size();
}

TEST(LargeIndexTest, NothingButEndMarks) {
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", std::string(1u << 20, '\x1A'));
  RunResult run = run_program_in(dir);
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_TRUE(run.listing.has_value());
  EXPECT_EQ(after_title(*run.listing), "\r\nNOTE: Type B is Binary; Type A is ASCII\r\n");
}

// ---- A file system that fills up ----

class MountedDisk {
 public:
  MountedDisk(const fs::path& at, const char* options) : at_(at) {
    fs::create_directory(at_);
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
  }
  ~MountedDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  MountedDisk(const MountedDisk&) = delete;
  MountedDisk& operator=(const MountedDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST(NearlyFullDiskTest, ListingKeepsEveryByteThatFitAndEndsWith61) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  ScratchDirectory source;
  write_file(source / "VORNAK.IDX", made_up_index(20000));
  RunResult complete = run_program_in(source);
  ASSERT_EQ(complete.exit_status, 0);
  // More than a block, so the disk fills in the middle of the conversion.
  ASSERT_GT(complete.listing->size(), OutputChannel::kDefaultBlock);

  ScratchDirectory dir;
  MountedDisk disk(dir / "disk", "size=64k");
  if (!disk.mounted())
    GTEST_SKIP() << "no small file system may be mounted here; the /dev/full case covers 61";
  const fs::path listing_dir = dir / "disk";
  fs::create_symlink(source / "VORNAK.IDX", listing_dir / "VORNAK.IDX");
  struct statvfs room {};
  ASSERT_EQ(statvfs(listing_dir.c_str(), &room), 0);
  const std::size_t free_bytes = room.f_bavail * room.f_bsize;

  ChildSetup setup;
  setup.dir = listing_dir;
  setup.screen_dir = dir.path();
  ChildEnd end = ChildProcess(spawn_program(setup)).wait_for_end(60s);
  EXPECT_TRUE(end.exited(61)) << "status " << end.status;
  EXPECT_NE(screen_of(dir.path()).find("Error 61  at pgm-ctr: "), std::string::npos);
  std::string listing = read_file(listing_dir / "VORNAK.LST");
  EXPECT_EQ(listing.size(), free_bytes);
  EXPECT_TRUE(after_title(*complete.listing).starts_with(after_title(listing)));
}

// A limit on the size of the files the program writes (ulimit -f) is a full disk to it: the
// listing keeps every byte under the limit and the run ends with 61, reported, not killed by the
// limit's signal. (The signal's action is the default one here, as in a shell.)
TEST(FileSizeLimitTest, ListingKeepsEveryByteUnderTheLimitAndEndsWith61) {
  constexpr std::size_t kLimit = 100000;
  const std::string index = made_up_index(20000);
  const std::optional<std::string> complete = complete_listing_of(index);
  ASSERT_TRUE(complete.has_value());
  ASSERT_GT(complete->size(), kLimit);
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", index);

  sighandler_t previous = signal(SIGXFSZ, SIG_DFL);
  ChildSetup setup;
  setup.dir = dir.path();
  setup.wrapper = {"/usr/bin/prlimit", "--fsize=" + std::to_string(kLimit), "--"};
  ChildEnd end = ChildProcess(spawn_program(setup)).wait_for_end(60s);
  signal(SIGXFSZ, previous);

  EXPECT_TRUE(end.exited(61)) << "status " << end.status;
  EXPECT_NE(screen_of(dir.path()).find("Error 61  at pgm-ctr: "), std::string::npos);
  EXPECT_NE(read_file(dir / "screen.err").find("VORNAK.LST: File too large (error 61 at "),
            std::string::npos)
      << read_file(dir / "screen.err");
  std::string listing = read_file(dir / "VORNAK.LST");
  EXPECT_EQ(listing.size(), kLimit);
  EXPECT_TRUE(complete->starts_with(after_title(listing)));
}

// On a machine without AVX-512 the program runs its fast path's 16-byte form and no instruction
// that the machine lacks: the same listing, status 0. The machine is qemu's emulated one, with
// its plainest x86-64 CPU (an instruction of AVX-512, or of AVX, would end the run by SIGILL).
TEST(MachineWithoutAvx512Test, ConvertsWithTheSixteenByteCompares) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit qemu's emulated address space";
#endif
  const fs::path qemu = "/usr/bin/qemu-x86_64";
  if (!fs::exists(qemu)) GTEST_SKIP() << qemu << " (Debian's qemu-user) is absent";
  const std::string index = made_up_index(20000);
  const std::optional<std::string> complete = complete_listing_of(index);
  ASSERT_TRUE(complete.has_value());
  ScratchDirectory dir;
  write_file(dir / "VORNAK.IDX", index);

  ChildSetup setup;
  setup.dir = dir.path();
  setup.wrapper = {qemu.string(), "-cpu", "qemu64"};
  ChildEnd end = ChildProcess(spawn_program(setup)).wait_for_end(60s);

  EXPECT_TRUE(end.exited(0)) << "status " << end.status << ", " << read_file(dir / "screen.err");
  EXPECT_EQ(after_title(read_file(dir / "VORNAK.LST")), *complete);
}

}  // namespace
}  // namespace vornak::testing
