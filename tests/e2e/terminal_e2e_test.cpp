// The built program on a real terminal emulator: each test runs it in a tmux pane of its own, from
// a shell that notes the terminal's modes before and after the run and the exit status, and then
// holds the pane open without printing anything. The tests read the pane as a person sees it:
// every cell with its colours, and the cursor's place and visibility.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "conversion/driver.h"
#include "e2e/program_runner.h"
#include "e2e/terminal_e2e_screen.h"
#include "support/shell.h"

namespace vornak::testing {
namespace {

constexpr const char* kOneRecord = "A,X,F1,0,1,8,1,d1\r\n";
constexpr const char* kProgress = "Conversion in process...this may take a few minutes";
constexpr const char* kComplete = "This conversion is complete--filename = vornak.lst";

// A pane cleared by the program's first screen: every cell blank in the terminal's own colours,
// which are also the program's colour 7 on black.
PaneScreen cleared_grid(int columns, int rows) {
  return PaneScreen(columns, rows);
}

// The program's text in colour 7 (the terminal's own colours) or 15 (bright white on black: the
// terminal's own colours in bold), or every colour as the terminal's own when `colours` is false.
void put_program_text(PaneScreen& screen, int row, int column, std::string_view text, int attribute,
                      bool colours = true) {
  bool bold = attribute == 15 && colours;
  screen.put(row, column, text, bold ? kTerminalBold : kTerminalDefault, kTerminalDefault);
}

void draw_banner(PaneScreen& screen, bool colours = true) {
  put_program_text(screen, 2, 30, "Q U O R V A N T E", 15, colours);
  put_program_text(screen, 3, 1, "VORNAK.IDX Conversion Utility", 15, colours);
  put_program_text(screen, 4, 1, kCreditLine, 7);
  put_program_text(screen, 6, 1,
                   "This program will as quickly as possible translate your vornak.idx", 7);
  put_program_text(screen, 7, 1, "file into a readable, well-outlined BBS style directory listing.",
                   7);
  put_program_text(screen, 8, 1,
                   "Due to the immensity of the VORNAK.IDX file, this process can take", 7);
  put_program_text(screen, 9, 1,
                   "many minutes, especially on XT type machines, and even more so for", 7);
  put_program_text(screen, 10, 1, "floppy disk users.", 7);
  put_program_text(screen, 15, 1, "VORNAK.IDX must be in the current directory.", 7);
  put_program_text(screen, 16, 1, "-Press a key to begin conversion-", 7);
}

void draw_final_screen(PaneScreen& screen) {
  put_program_text(screen, 1, 1, kProgress, 7);
  put_program_text(screen, 2, 1, kComplete, 7);
}

// What tmux reports as `cursor_x cursor_y cursor_flag`: the column and row from 1, shown or not.
std::string cursor_report(int row, int column, bool shown) {
  return std::to_string(column - 1) + " " + std::to_string(row - 1) + " " + (shown ? "1" : "0") +
         "\n";
}

class TerminalE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is absent";
    static int count = 0;
    socket_ = "vornak-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    write_file(dir_ / "tmux.conf",
               "set -g status off\n"
               "set -g default-terminal screen\n"
               "set -g default-shell /bin/sh\n");
  }

  void TearDown() override {
    if (socket_.empty()) return;
    if (HasFailure()) std::cerr << "the last pane:\n" << tmux("capture-pane -p") << "\n";
    tmux("kill-server");
  }

  std::string tmux(const std::string& arguments) {
    return run("tmux -L " + socket_ + " -f " + shell_quoted((dir_ / "tmux.conf").string()) + " " +
               arguments + " 2>/dev/null");
  }

  // Runs the program in a fresh pane of `columns` by `rows` in the scratch directory, its output
  // sent as `redirections` say. The shell runs `before` ahead of it and `after` once the modes
  // and the status have been noted.
  void start(int columns, int rows, const std::string& before = "", const std::string& after = "",
             const std::string& redirections = "2> program.err") {
    columns_ = columns;
    rows_ = rows;
    write_file(dir_ / "pane.sh", "cd " + shell_quoted(dir_.path().string()) +
                                     " || exit\n"
                                     "stty -a > stty.before\n" +
                                     before + "\n" + shell_quoted(VORNAK_BINARY) + " " +
                                     redirections +
                                     "\n"
                                     "status=$?\n"
                                     "stty -a > stty.after\n"
                                     "echo $status > status.part && mv status.part status\n" +
                                     after + "\nexec sleep 30\n");
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         shell_quoted("sh " + shell_quoted((dir_ / "pane.sh").string())));
  }

  PaneScreen screen() {
    return PaneScreen::from_capture(tmux("capture-pane -p -e -N"), columns_, rows_);
  }
  std::string cursor() { return tmux("display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'"); }
  void send_keys(const std::string& keys) { tmux("send-keys " + keys); }

  // Waits until the pane shows `expected` with the cursor as `expected_cursor`, then checks both.
  void expect_pane(const PaneScreen& expected, const std::string& expected_cursor) {
    wait_for([&] {
      return cursor() == expected_cursor && screen_differences(screen(), expected).empty();
    });
    EXPECT_EQ(screen_differences(screen(), expected), "");
    EXPECT_EQ(cursor(), expected_cursor);
  }

  // The banner with the cursor hidden on row 17; true once it is there.
  bool shows_the_banner(PaneScreen expected, bool colours = true) {
    draw_banner(expected, colours);
    expect_pane(expected, cursor_report(17, 1, false));
    return !HasFailure();
  }

  std::optional<int> exit_status() {
    int status = 0;
    if (std::FILE* file = std::fopen((dir_ / "status").c_str(), "r")) {
      bool read = std::fscanf(file, "%d", &status) == 1;
      std::fclose(file);
      if (read) return status;
    }
    return std::nullopt;
  }

  // The program has ended with `status` (128 + N: by signal N), leaving the terminal's modes as
  // it found them and `errors` on its error output.
  void expect_ended_with(int status, const std::string& errors = "") {
    ASSERT_TRUE(wait_for([&] { return exit_status().has_value(); })) << "the program did not end";
    EXPECT_EQ(exit_status(), status);
    std::string before = read_file(dir_ / "stty.before");
    EXPECT_NE(before.find(" icanon"), std::string::npos) << before;
    EXPECT_NE(before.find(" echo "), std::string::npos) << before;
    EXPECT_EQ(read_file(dir_ / "stty.after"), before);
    EXPECT_EQ(read_file(dir_ / "program.err"), errors);
  }

  ScratchDirectory dir_;
  std::string socket_;
  int columns_ = 80;
  int rows_ = 25;
};

struct KeyCase {
  const char* name;
  const char* keys;  // as tmux send-keys names them
};
void PrintTo(const KeyCase& key, std::ostream* out) {
  *out << key.name;
}

class TerminalE2eKeyTest : public TerminalE2eTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TerminalE2eKeyTest, TheBannerThenTheKeyThenTheFinalScreen) {
  write_file(dir_ / "VORNAK.IDX", kOneRecord);
  start(80, 25);
  ASSERT_TRUE(shows_the_banner(cleared_grid(80, 25)));
  std::string waiting = run("stty -a -F " + tmux("display -p '#{pane_tty}'"));
  EXPECT_NE(waiting.find("-icanon"), std::string::npos) << waiting;
  EXPECT_NE(waiting.find("-echo "), std::string::npos) << waiting;

  send_keys(GetParam().keys);
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(0));
  PaneScreen final_screen = cleared_grid(80, 25);
  draw_final_screen(final_screen);
  expect_pane(final_screen, cursor_report(3, 1, true));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "VORNAK.LST"));
}

INSTANTIATE_TEST_SUITE_P(TerminalE2e, TerminalE2eKeyTest,
                         ::testing::Values(KeyCase{"Letter", "q"}, KeyCase{"F1", "F1"},
                                           KeyCase{"Arrow", "Up"}, KeyCase{"Escape", "Escape"},
                                           KeyCase{"CtrlZ", "C-z"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TerminalE2eTest, AKeyTypedBeforeTheProgramStartedBeginsTheConversion) {
  write_file(dir_ / "VORNAK.IDX", kOneRecord);
  // The shell holds the program back until the key is in the terminal's input.
  start(80, 25, ": > ready\nwhile [ ! -e go ]; do sleep 0.05; done");
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(dir_ / "ready"); }));
  send_keys("q");
  // The line discipline still echoes as it takes the key in: proof that the key came first.
  ASSERT_TRUE(wait_for([&] { return screen().text(1).starts_with("q "); })) << screen().text(1);
  write_file(dir_ / "go", "");

  ASSERT_NO_FATAL_FAILURE(expect_ended_with(0));
  PaneScreen final_screen = cleared_grid(80, 25);
  draw_final_screen(final_screen);
  expect_pane(final_screen, cursor_report(3, 1, true));  // the key nowhere on it
}

TEST_F(TerminalE2eTest, ALargerTerminalIsClearedAroundTheGrid) {
  write_file(dir_ / "VORNAK.IDX", kOneRecord);
  start(120, 40, "printf '\\033[1;81Hright1\\033[25;81Hright25\\033[36;1Hbelow36'",
        "while [ ! -e go ]; do sleep 0.05; done\nprintf '\\033[40;1Hplain'");
  ASSERT_TRUE(shows_the_banner(cleared_grid(120, 40)));

  send_keys("q");
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(0));
  PaneScreen final_screen = cleared_grid(120, 40);
  draw_final_screen(final_screen);
  expect_pane(final_screen, cursor_report(3, 1, true));

  // What the shell writes afterwards comes out in the terminal's own colours.
  write_file(dir_ / "go", "");
  final_screen.put(40, 1, "plain", kTerminalDefault, kTerminalDefault);
  expect_pane(final_screen, cursor_report(40, 6, true));
}

TEST_F(TerminalE2eTest, NoColorDrawsEveryCellInTheTerminalsColours) {
  write_file(dir_ / "VORNAK.IDX", kOneRecord);
  start(80, 25, "export NO_COLOR=1");
  ASSERT_TRUE(shows_the_banner(cleared_grid(80, 25), false));
  send_keys("q");
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(0));
}

// Fewer than 25 rows: the screens come as plain lines, so the key prompt (row 16 of the grid) is
// in view.
TEST_F(TerminalE2eTest, AShortTerminalGetsThePlainForm) {
  write_file(dir_ / "VORNAK.IDX", kOneRecord);
  start(80, 15);
  auto shows = [&](const std::string& text) {
    PaneScreen now = screen();
    for (int row = 1; row <= 15; ++row)
      if (now.text(row).starts_with(text)) return true;
    return false;
  };
  ASSERT_TRUE(wait_for([&] { return shows("-Press a key to begin conversion-"); }))
      << tmux("capture-pane -p");
  EXPECT_TRUE(shows("VORNAK.IDX Conversion Utility"));
  send_keys("q");
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(0));
  EXPECT_TRUE(wait_for([&] { return shows(kComplete); })) << tmux("capture-pane -p");
}

// Standard output away from the terminal the key is read from: the screen's plain lines go to
// the file and are shown on that terminal too (on standard error when it is that terminal), so
// the prompt is in view.
struct RedirectionCase {
  const char* name;
  const char* redirections;
};
void PrintTo(const RedirectionCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalE2eRedirectedTest : public TerminalE2eTest,
                                  public ::testing::WithParamInterface<RedirectionCase> {};

TEST_P(TerminalE2eRedirectedTest, WithTheScreenInAFileThePromptIsStillShown) {
  write_file(dir_ / "VORNAK.IDX", kOneRecord);
  start(80, 25, "", "", GetParam().redirections);
  auto shows = [&](std::string_view text) {
    PaneScreen now = screen();
    for (int row = 1; row <= 25; ++row)
      if (now.text(row).starts_with(text)) return true;
    return false;
  };
  ASSERT_TRUE(wait_for([&] { return shows("-Press a key to begin conversion-"); }))
      << tmux("capture-pane -p");
  send_keys("q");
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(0));
  EXPECT_TRUE(wait_for([&] { return shows(kComplete); })) << tmux("capture-pane -p");
  std::string file = read_file(dir_ / "screen.out");
  EXPECT_NE(file.find("-Press a key to begin conversion-\n"), std::string::npos) << file;
  EXPECT_NE(file.find(std::string(kComplete) + "\n"), std::string::npos) << file;
}

INSTANTIATE_TEST_SUITE_P(TerminalE2e, TerminalE2eRedirectedTest,
                         ::testing::Values(RedirectionCase{"ErrorsOnTheTerminal", "> screen.out"},
                                           RedirectionCase{"ErrorsInAFileToo",
                                                           "> screen.out 2> program.err"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TerminalE2eTest, AMissingIndexShowsTheReportOnRowThreeAndTheReasonBelowIt) {
  start(80, 25);
  ASSERT_TRUE(shows_the_banner(cleared_grid(80, 25)));

  send_keys("q");
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(
      53, "vornak-convert: VORNAK.IDX: No such file or directory (error 53 at 185)\n"));
  PaneScreen report = cleared_grid(80, 25);
  put_program_text(report, 1, 1, kProgress, 7);
  put_program_text(report, 3, 1, "Error 53  at pgm-ctr: 185 ", 7);
  // The prompt, or a diagnostic, on a line of its own below the report.
  expect_pane(report, cursor_report(4, 1, true));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "VORNAK.LST"));
}

struct SignalKeyCase {
  const char* name;
  const char* keys;
  int status;              // as the shell shows death by the signal
  const char* shell_note;  // what the shell itself writes about that death
};
void PrintTo(const SignalKeyCase& key, std::ostream* out) {
  *out << key.name;
}

class TerminalE2eSignalKeyTest : public TerminalE2eTest,
                                 public ::testing::WithParamInterface<SignalKeyCase> {};

// At the banner, the interrupt and quit keys end the program by their signals: nothing opened,
// an existing listing untouched, the terminal as it was.
TEST_P(TerminalE2eSignalKeyTest, AtTheBannerEndsTheProgramWithNothingWritten) {
  write_file(dir_ / "VORNAK.IDX", kOneRecord);
  write_file(dir_ / "VORNAK.LST", "an older listing");
  start(80, 25, "ulimit -c 0");
  ASSERT_TRUE(shows_the_banner(cleared_grid(80, 25)));
  send_keys(GetParam().keys);
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(GetParam().status, GetParam().shell_note));
  EXPECT_EQ(read_file(dir_ / "VORNAK.LST"), "an older listing");
  EXPECT_EQ(cursor().substr(cursor().size() - 2), "1\n") << "the cursor mark is shown again";
}

INSTANTIATE_TEST_SUITE_P(TerminalE2e, TerminalE2eSignalKeyTest,
                         ::testing::Values(SignalKeyCase{"CtrlC", "C-c", 128 + 2, ""},
                                           SignalKeyCase{"CtrlBackslash", "C-\\\\", 128 + 3,
                                                         "Quit\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The index is a pipe whose writer stops after two records and stays: Ctrl-C ends the run that
// waits on it, and the listing holds what was converted so far.
TEST_F(TerminalE2eTest, CtrlCDuringTheRunEndsItWithTheListingSoFarInTheFile) {
  ASSERT_EQ(mkfifo((dir_ / "VORNAK.IDX").c_str(), 0600), 0);
  // The pane's shell outlives the interrupt to note the status; the program starts with the
  // default action all the same.
  start(
      80, 25,
      "trap : INT\n"
      "{ printf 'A,X,F1,0,1,8,1,d1\\r\\nA,X,F2,0,1,8,1,d2\\r\\n'; exec sleep 30; } > VORNAK.IDX &");
  ASSERT_TRUE(shows_the_banner(cleared_grid(80, 25)));
  send_keys("q");
  ASSERT_TRUE(wait_for([&] { return screen().text(1).starts_with(kProgress); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the run waits on the pipe
  ASSERT_FALSE(exit_status().has_value());
  send_keys("C-c");
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(128 + 2));
  std::string listing = read_file(dir_ / "VORNAK.LST");
  EXPECT_TRUE(listing.starts_with("QUORVANTE BBS PUBLIC DOMAIN LISTING AS OF ")) << listing;
  EXPECT_NE(listing.find("F1"), std::string::npos) << listing;
}

}  // namespace
}  // namespace vornak::testing
