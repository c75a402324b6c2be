// The built program on a real terminal emulator: each test runs it in a tmux pane of its own, from
// a shell that notes the terminal's modes before and after the run and the exit status, and then
// holds the pane open without printing anything. The tests read the pane as a person sees it:
// every cell with its colours, and the cursor's place and visibility.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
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

// A pane with the program's 25 by 80 grid cleared in colour 7 on black at its top-left, and the
// rest of the pane, if any, left in the terminal's own colours.
PaneScreen cleared_grid(int columns, int rows) {
  PaneScreen screen(columns, rows);
  screen.clear(80, 25, 7, 0);
  return screen;
}

void draw_banner(PaneScreen& screen) {
  screen.put(2, 30, "Q U O R V A N T E", 15);
  screen.put(3, 1, "VORNAK.IDX Conversion Utility", 15);
  screen.put(4, 1, kCreditLine, 7);
  screen.put(6, 1, "This program will as quickly as possible translate your vornak.idx", 7);
  screen.put(7, 1, "file into a readable, well-outlined BBS style directory listing.", 7);
  screen.put(8, 1, "Due to the immensity of the VORNAK.IDX file, this process can take", 7);
  screen.put(9, 1, "many minutes, especially on XT type machines, and even more so for", 7);
  screen.put(10, 1, "floppy disk users.", 7);
  screen.put(15, 1, "VORNAK.IDX must be in the current directory.", 7);
  screen.put(16, 1, "-Press a key to begin conversion-", 7);
}

void draw_final_screen(PaneScreen& screen) {
  screen.put(1, 1, kProgress, 7);
  screen.put(2, 1, kComplete, 7);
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

  // Runs the program in a fresh pane of `columns` by `rows` in the scratch directory. The shell
  // runs `before` ahead of it and `after` once the modes and the status have been noted.
  void start(int columns, int rows, const std::string& before = "", const std::string& after = "") {
    columns_ = columns;
    rows_ = rows;
    write_file(dir_ / "pane.sh", "cd " + shell_quoted(dir_.path().string()) +
                                     " || exit\n"
                                     "stty -a > stty.before\n" +
                                     before + "\n" + shell_quoted(VORNAK_BINARY) +
                                     " 2> program.err\n"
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
  bool shows_the_banner(PaneScreen expected) {
    draw_banner(expected);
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

  // The program has ended with `status`, leaving the terminal's modes as it found them and
  // nothing on its error output.
  void expect_ended_with(int status) {
    ASSERT_TRUE(wait_for([&] { return exit_status().has_value(); })) << "the program did not end";
    EXPECT_EQ(exit_status(), status);
    std::string before = read_file(dir_ / "stty.before");
    EXPECT_NE(before.find(" icanon"), std::string::npos) << before;
    EXPECT_NE(before.find(" echo "), std::string::npos) << before;
    EXPECT_EQ(read_file(dir_ / "stty.after"), before);
    EXPECT_EQ(read_file(dir_ / "program.err"), "");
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
                                           KeyCase{"CtrlC", "C-c"}),
                         [](const auto& info) { return std::string(info.param.name); });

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

TEST_F(TerminalE2eTest, ALargerTerminalKeepsWhatLiesBeyondTheGrid) {
  write_file(dir_ / "VORNAK.IDX", kOneRecord);
  start(100, 30, "printf '\\033[1;81Hright1\\033[25;81Hright25\\033[26;1Hbelow26'",
        "while [ ! -e go ]; do sleep 0.05; done\nprintf '\\033[30;1Hplain'");
  PaneScreen around = cleared_grid(100, 30);
  around.put(1, 81, "right1", kTerminalDefault, kTerminalDefault);
  around.put(25, 81, "right25", kTerminalDefault, kTerminalDefault);
  around.put(26, 1, "below26", kTerminalDefault, kTerminalDefault);
  ASSERT_TRUE(shows_the_banner(around));

  send_keys("q");
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(0));
  PaneScreen final_screen = around;
  draw_final_screen(final_screen);
  expect_pane(final_screen, cursor_report(3, 1, true));

  // What the shell writes afterwards comes out in the terminal's own colours.
  write_file(dir_ / "go", "");
  final_screen.put(30, 1, "plain", kTerminalDefault, kTerminalDefault);
  expect_pane(final_screen, cursor_report(30, 6, true));
}

TEST_F(TerminalE2eTest, AMissingIndexShowsTheReportOnRowThree) {
  start(80, 25);
  ASSERT_TRUE(shows_the_banner(cleared_grid(80, 25)));

  send_keys("q");
  ASSERT_NO_FATAL_FAILURE(expect_ended_with(53));
  PaneScreen report = cleared_grid(80, 25);
  report.put(1, 1, kProgress, 7);
  const std::string error = "Error 53  at pgm-ctr: 185 ";
  report.put(3, 1, error, 7);
  expect_pane(report, cursor_report(3, static_cast<int>(error.size()) + 1, true));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "VORNAK.LST"));
}

}  // namespace
}  // namespace vornak::testing
