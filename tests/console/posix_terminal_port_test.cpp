#include "console/posix_terminal_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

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
  pty.type("\x03\r\x1b[A");
  EXPECT_EQ(read_key_through(port), 3);   // Ctrl-C, not a signal
  EXPECT_EQ(read_key_through(port), 13);  // Enter
  EXPECT_EQ(read_key_through(port), 0);   // an arrow
  pty.type("\x1b");
  EXPECT_EQ(read_key_through(port), 27);  // Escape alone, after the short wait
  pty.type("q");
  EXPECT_EQ(pty.screen().find('q'), std::string::npos);  // not echoed
  EXPECT_EQ(read_key_through(port), 'q');
  port.give_back();
  EXPECT_EQ(pty.local_modes() & (ICANON | ECHO | ISIG),
            static_cast<tcflag_t>(ICANON | ECHO | ISIG));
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

}  // namespace
}  // namespace vornak
