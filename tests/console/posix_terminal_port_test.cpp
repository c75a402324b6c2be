#include "console/posix_terminal_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "environment/end_signals.h"

namespace vornak {
namespace {

// A pseudo-terminal: the test types on the master side, the port uses the other side.
class Pty {
 public:
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  bool ok() const { return master >= 0 && slave >= 0; }
  void type(const std::string& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program side has written so far.
  std::string screen() const {
    std::string bytes;
    char buffer[256];
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 200) == 1) {
      ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  tcflag_t local_modes() const {
    termios modes{};
    tcgetattr(slave, &modes);
    return modes.c_lflag;
  }

  int master = -1;
  int slave = -1;
};

TEST(PosixTerminalPortTest, RawModeKeepsTypedAheadKeysAndMakesControlKeysOrdinary) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  pty.type("ab");  // typed before the program took the terminal over
  PosixTerminalPort port(pty.slave, pty.slave, "");
  EXPECT_TRUE(port.input_is_terminal());
  EXPECT_EQ(pty.local_modes() & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(port.read_byte(1000), 'a');  // bounded: a lost key must not hang the test
  EXPECT_EQ(port.read_byte(1000), 'b');
  pty.type("\r\x1b[A\x1a");
  EXPECT_EQ(read_key_through(port), 13);  // Enter
  EXPECT_EQ(read_key_through(port), 0);   // an arrow
  EXPECT_EQ(read_key_through(port), 26);  // Ctrl-Z, not a stop
  pty.type("\x1b");
  EXPECT_EQ(read_key_through(port), 27);  // Escape alone, after the short wait
  pty.type("q");
  EXPECT_EQ(pty.screen().find('q'), std::string::npos);  // not echoed
  EXPECT_EQ(read_key_through(port), 'q');
  port.give_back();
  EXPECT_EQ(pty.local_modes() & (ICANON | ECHO | ISIG),
            static_cast<tcflag_t>(ICANON | ECHO | ISIG));
}

volatile sig_atomic_t signal_seen = 0;
void note_signal(int number) {
  signal_seen = number;
}

// At the key wait, the terminal's interrupt and quit characters raise their signals (here caught,
// so the key comes back); afterwards the terminal delivers them itself, still without echo.
TEST(PosixTerminalPortTest, InterruptAndQuitKeysRaiseTheirSignalsThenTheTerminalSignals) {
  struct Case {
    const char* key;
    int signal_number;
  };
  for (const Case& c : {Case{"\x03", SIGINT}, Case{"\x1c", SIGQUIT}, Case{"x", 0}}) {
    SCOPED_TRACE(c.signal_number);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    struct sigaction catcher {
    }, int_before{}, quit_before{};
    catcher.sa_handler = note_signal;
    sigaction(SIGINT, &catcher, &int_before);
    sigaction(SIGQUIT, &catcher, &quit_before);
    signal_seen = 0;
    PosixTerminalPort port(pty.slave, pty.slave, "");
    pty.type(c.key);
    read_key_through(port);
    EXPECT_EQ(signal_seen, c.signal_number);
    tcflag_t modes = pty.local_modes();
    EXPECT_NE(modes & ISIG, 0u);
    EXPECT_EQ(modes & (ICANON | ECHO), 0u);
    termios now{};
    tcgetattr(pty.slave, &now);
    EXPECT_EQ(now.c_cc[VSUSP], _POSIX_VDISABLE);
    port.give_back();
    sigaction(SIGINT, &int_before, nullptr);
    sigaction(SIGQUIT, &quit_before, nullptr);
  }
}

TEST(PosixTerminalPortTest, WhatItPublishesGivesTheTerminalBackAtASignal) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PosixTerminalPort port(pty.slave, pty.slave, "\x1b[0m\x1b[?25h");
  port.write("\x1b[?25l");
  give_back_terminal_now();  // what the signal handlers do
  EXPECT_EQ(pty.screen(), "\x1b[?25l\x1b[0m\x1b[?25h");
  EXPECT_NE(pty.local_modes() & ICANON, 0u);
  port.give_back();
  give_back_terminal_now();  // withdrawn: nothing more is written
  EXPECT_EQ(pty.screen(), "");
}

TEST(PosixTerminalPortTest, AHungUpTerminalEndsTheInputAtOnce) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PosixTerminalPort port(pty.slave, pty.slave, "");
  close(pty.master);
  pty.master = -1;
  EXPECT_EQ(read_key_through(port), 0);
  EXPECT_EQ(port.read_byte(TerminalPort::kWaitForever), TerminalPort::kEnd);
  EXPECT_EQ(read_key_through(port), 0);
}

TEST(PosixTerminalPortTest, APipeGivesItsBytesOneByOneThenZero) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "\x1bO", 2), 2);
  close(ends[1]);
  {
    PosixTerminalPort port(ends[0], ends[0], "");
    EXPECT_FALSE(port.input_is_terminal());
    EXPECT_EQ(read_key_through(port), 27);
    EXPECT_EQ(read_key_through(port), 'O');
    EXPECT_EQ(read_key_through(port), 0);
    EXPECT_EQ(read_key_through(port), 0);
  }
  close(ends[0]);
}

// An input opened without blocking waits for a key as any other, a wait with no limit included:
// a read that finds nothing yet is no end of the input.
TEST(PosixTerminalPortTest, ANonBlockingInputWaitsForItsBytes) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
  {
    PosixTerminalPort port(ends[0], ends[0], "");
    EXPECT_EQ(port.read_byte(50), TerminalPort::kTimedOut);
    ssize_t typed = 0;
    std::thread typist([&ends, &typed] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the port waits first
      typed = ::write(ends[1], "k", 1);
      close(ends[1]);
    });
    EXPECT_EQ(port.read_byte(TerminalPort::kWaitForever), 'k');
    EXPECT_EQ(port.read_byte(TerminalPort::kWaitForever), TerminalPort::kEnd);
    typist.join();
    EXPECT_EQ(typed, 1);
  }
  close(ends[0]);
}

}  // namespace
}  // namespace vornak
