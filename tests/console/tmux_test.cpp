// The console on a real terminal emulator. The test binary runs itself in a tmux pane of 80 by 25,
// where it only draws a screen through the process's own terminal and waits for a key; the tests
// read the pane as a person would see it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "console/console.h"
#include "environment/end_signals.h"
#include "support/shell.h"

namespace vornak {
namespace {

constexpr const char* kDriverVariable = "VORNAK_CONSOLE_DRIVER";
constexpr const char* kPidFileVariable = "VORNAK_CONSOLE_DRIVER_PID_FILE";

// The screen the driver draws, and where it leaves the cursor while it waits for the key.
void draw_test_screen(Console& console) {
  console.clear_screen();
  console.locate(2, 30);
  console.set_color(15);
  console.print_text("Q U O R V A N T E");
  console.new_line();
  console.set_color(4, 1);
  console.print_text("red on blue");
  console.set_color(30);
  console.put_text(" blink");
  console.set_color(7, 0);
  console.new_line();
  console.put_text("\x01\xb0\xdb");
  console.locate(25, 1);
  console.put_text("bottom row");
  console.locate(10, 5);
}

// Inside the tmux pane the test binary is only the driver: it draws the screen through the
// process's own terminal, waits for a key and ends, before any test runs.
void drive_the_console_in_its_pane(const std::string& mode) {
  if (mode == "signal") install_end_signal_handlers();
  auto terminal = open_process_terminal();
  Console console(*terminal);
  draw_test_screen(console);
  std::ofstream(std::getenv(kPidFileVariable)) << getpid() << "\n";
  int key = console.read_key();
  console.locate(11, 1);
  console.print_text("key " + std::to_string(key));
  console.locate(12, 7);
  console.finish();
  std::_Exit(0);  // as the program ends: no test report over the screen
}

[[maybe_unused]] const bool kDriverRan = [] {
  if (const char* mode = std::getenv(kDriverVariable)) drive_the_console_in_its_pane(mode);
  return false;
}();

using testing::run;
using testing::shell_quoted;
using testing::wait_for;

class TmuxConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is absent";
    static int count = 0;
    socket_ = "vornak-console-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    directory_ = std::filesystem::temp_directory_path() / socket_;
    std::filesystem::create_directories(directory_);
    std::ofstream(directory_ / "tmux.conf") << "set -g status off\n";
  }
  void TearDown() override {
    if (socket_.empty()) return;
    tmux("kill-server");
    if (HasFailure()) {
      std::ifstream errors(directory_ / "driver.err");
      if (errors.peek() != std::ifstream::traits_type::eof())
        std::cerr << "the driver's errors:\n" << errors.rdbuf() << "\n";
    }
    std::filesystem::remove_all(directory_);
  }

  std::string tmux(const std::string& arguments) {
    return run("tmux -L " + socket_ + " -f " + shell_quoted((directory_ / "tmux.conf").string()) +
               " " + arguments + " 2>/dev/null");
  }

  // Starts the driver in a fresh pane; a shell holds the pane open after the driver has ended.
  // Returns the driver's process id once its screen is drawn, or 0.
  pid_t start_driver(const char* mode) {
    std::string pid_file = (directory_ / "driver.pid").string();
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The pane is the driver's terminal, for its screen and its keys. Its shell holds the pane
    // open after the driver has ended, and keeps quiet about how it ended.
    std::string command =
        "{ " + std::string(kDriverVariable) + "=" + mode + " " + kPidFileVariable + "=" +
        shell_quoted(pid_file) + " " + shell_quoted(self) + " 2>" +
        shell_quoted((directory_ / "driver.err").string()) + "; } 2>/dev/null; sleep 30";
    tmux("new-session -d -x 80 -y 25 " + shell_quoted(command));
    pid_t pid = 0;
    wait_for([&] {
      std::ifstream in(pid_file);
      return static_cast<bool>(in >> pid);
    });
    return pid;
  }

  std::string cursor() { return tmux("display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'"); }
  std::string modes() { return run("stty -a -F " + tmux("display -p '#{pane_tty}'")); }
  std::string screen() { return tmux("capture-pane -p"); }
  std::string coloured_screen() { return tmux("capture-pane -p -e"); }

  std::string socket_;
  std::filesystem::path directory_;
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(TmuxConsoleTest, TheScreenShowsCharactersColoursAndTheCursor) {
  ASSERT_NE(start_driver("draw"), 0);
  ASSERT_TRUE(wait_for([&] { return has(screen(), "bottom row"); })) << screen();
  std::string plain = screen();
  EXPECT_TRUE(has(plain, std::string(29, ' ') + "Q U O R V A N T E\nred on blue blink\n☺░█\n"))
      << plain;
  EXPECT_TRUE(has(plain, "\nbottom row")) << plain;
  std::string coloured = coloured_screen();
  EXPECT_TRUE(has(coloured, "\x1b[1m")) << coloured;  // bright white: the terminal's own, bold
  EXPECT_TRUE(has(coloured, "31m")) << coloured;      // red, the palette's 4
  EXPECT_TRUE(has(coloured, "44m")) << coloured;      // blue, the palette's 1
  EXPECT_TRUE(has(coloured, "93m")) << coloured;      // yellow
  EXPECT_TRUE(has(coloured, "5m")) << coloured;       // blink
  EXPECT_EQ(cursor(), "4 9 0\n");                     // row 10, column 5, the mark hidden
  std::string raw = modes();
  EXPECT_TRUE(has(raw, "-icanon") && has(raw, "-echo ") && has(raw, "-isig")) << raw;

  tmux("send-keys F1");
  ASSERT_TRUE(wait_for([&] { return has(screen(), "key 0"); })) << screen();
  // The mark was shown at row 12, column 7, and the end went on to a fresh line below it.
  ASSERT_TRUE(wait_for([&] { return cursor() == "0 12 1\n"; })) << cursor();
  EXPECT_TRUE(has(screen(), "Q U O R V A N T E")) << "the last screen stays in view";
  std::string cooked = modes();
  EXPECT_TRUE(!has(cooked, "-icanon") && !has(cooked, "-echo ") && !has(cooked, "-isig")) << cooked;
}

TEST_F(TmuxConsoleTest, ATerminatingSignalGivesTheTerminalBack) {
  pid_t driver = start_driver("signal");
  ASSERT_NE(driver, 0);
  ASSERT_TRUE(wait_for([&] { return has(screen(), "bottom row"); })) << screen();
  EXPECT_EQ(cursor(), "4 9 0\n");
  ASSERT_EQ(kill(driver, SIGTERM), 0);
  ASSERT_TRUE(wait_for([&] { return cursor() == "4 9 1\n"; })) << cursor();
  std::string cooked = modes();
  EXPECT_TRUE(!has(cooked, "-icanon") && !has(cooked, "-echo ") && !has(cooked, "-isig")) << cooked;
}

}  // namespace
}  // namespace vornak
